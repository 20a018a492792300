#pragma once
// How a hook's replacement finds its instance: a replacement is a plain
// function that the watched module calls with no context of its own, so
// every live instance of one kind of hooks is listed here. Instances nest:
// the one made last serves until it goes, then the one before it serves
// again, whatever order they go in. A second instance of one kind on one
// module is refused by its redirections (see ImportRedirect).

#include <algorithm>
#include <iterator>
#include <vector>

namespace pxhost {

template <class Hooks>
class ActiveHooks {
 public:
  // Held by the instance as a member declared before its redirections, so
  // that it is listed before its replacements can be called and until
  // they have been undone.
  explicit ActiveHooks(Hooks* hooks) : hooks_(hooks) {
    instances().push_back(hooks);
  }
  ~ActiveHooks() {
    auto& all = instances();
    const auto found = std::find(all.rbegin(), all.rend(), hooks_);
    if (found != all.rend()) all.erase(std::next(found).base());
  }
  ActiveHooks(const ActiveHooks&) = delete;
  ActiveHooks& operator=(const ActiveHooks&) = delete;

  // Only called from a replacement, which exists only while an instance
  // that redirected to it lives.
  static Hooks& serving() { return *instances().back(); }

 private:
  static std::vector<Hooks*>& instances() {
    static std::vector<Hooks*> all;
    return all;
  }

  Hooks* hooks_;
};

}  // namespace pxhost
