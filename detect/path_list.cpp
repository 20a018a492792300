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
  // Each path kept, as where it lies in the list, found again through a
  // table of its hash: a registry of thousands of versions gives thousands
  // of lines, and comparing each with every earlier one grows as their
  // square.
  struct Kept {
    std::uint32_t hash;
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Kept> kept;
  kept.reserve(ordered.size());
  // Open addressing, at most half full: each slot holds a kept path's
  // place in `kept` plus one, or 0.
  std::size_t slotCount = 2;
  while (slotCount < 2 * ordered.size()) slotCount *= 2;
  std::vector<std::uint32_t> slots(slotCount, 0);
  const std::size_t mask = slotCount - 1;
  std::string list;
  for (auto candidate = ordered.rbegin(); candidate != ordered.rend();
       ++candidate) {
    const std::string& path = candidate->pathInPlace();
    const std::uint32_t hash = caseFreeHash(path);
    std::size_t slot = hash & mask;
    bool seen = false;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
      const Kept& earlier = kept[slots[slot] - 1];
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
    slots[slot] = static_cast<std::uint32_t>(kept.size());
    list += path;
    if (names) *names += lineNameOf(*candidate);
  }
  return list;
}

}  // namespace pxps
