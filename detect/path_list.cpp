#include "detect/path_list.h"

#include <cstdint>
#include <vector>

#include "base/ascii_text.h"
#include "candidates/editor_names.h"

namespace pxps {
namespace {

// Alike for paths that differ only in ASCII letter case (FNV-1a).
std::uint32_t caseFreeHash(const std::string& path) {
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash = (hash ^ static_cast<unsigned char>(asciiLower(c))) * 16777619u;
  }
  return hash;
}

}  // namespace

std::string preferenceList(const CandidateList& ordered, std::string* names) {
  // Each path kept, as where it lies in the list; its hash spares comparing
  // each new path with every earlier one in a registry of thousands.
  struct Kept {
    std::uint32_t hash;
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Kept> kept;
  std::string list;
  for (auto candidate = ordered.rbegin(); candidate != ordered.rend();
       ++candidate) {
    const std::string path = candidate->getPath();
    const std::uint32_t hash = caseFreeHash(path);
    bool seen = false;
    for (const Kept& earlier : kept) {
      if (earlier.hash == hash &&
          equalIgnoringAsciiCase(
              std::string_view(list).substr(earlier.offset, earlier.length),
              path)) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    if (!kept.empty()) {
      list += "\r\n";
      if (names) *names += "\r\n";
    }
    kept.push_back({hash, list.size(), path.size()});
    list += path;
    if (names) *names += lineNameOf(*candidate);
  }
  return list;
}

}  // namespace pxps
