#include "nsis/switches.h"

namespace pxps::nsis {
namespace {

bool isEnd(const std::wstring& entry) {
  if (entry.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if ((entry[i] | 0x20) != L"/end"[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<Switch> popSwitches(Stack& stack) {
  std::vector<Switch> switches;
  for (;;) {
    const auto entry = stack.peek();
    if (!entry || entry->empty() || entry->front() != L'/') return switches;
    if (isEnd(*entry)) {
      stack.drop();
      return switches;
    }
    const std::size_t equals = entry->find(L'=');
    Switch taken;
    taken.name = entry->substr(
        1, equals == std::wstring::npos ? std::wstring::npos : equals - 1);
    taken.hasValue = equals != std::wstring::npos;
    if (taken.hasValue) taken.value = entry->substr(equals + 1);
    switches.push_back(std::move(taken));
    stack.drop();
  }
}

}  // namespace pxps::nsis
