#include "detect/path_list.h"

#include <cstdint>
#include <vector>

#include "base/ascii_text.h"
#include "candidates/editor_names.h"

namespace pxps {
namespace {

// Alike for paths that differ only in ASCII letter case (FNV-1a), over
// UTF-16 units, so that no character's bytes are taken for a letter.
std::uint32_t caseFreeHash(const std::wstring& path) {
  std::uint32_t hash = 2166136261u;
  for (const wchar_t c : path) {
    hash = (hash ^ static_cast<std::uint16_t>(asciiLower(c))) * 16777619u;
  }
  return hash;
}

}  // namespace

std::string pathForHost(const PSPlugDir& candidate, const HostText& host) {
  const std::string& hostPath = candidate.hostPathInPlace();
  return hostPath.empty() ? host.bytesOf(candidate.pathInPlace()) : hostPath;
}

std::vector<const PSPlugDir*> preferenceLines(const CandidateList& ordered) {
  // Each path kept is found again through a table of its hash: a registry
  // of thousands of versions gives thousands of lines, and comparing each
  // with every earlier one grows as their square.
  struct Kept {
    std::uint32_t hash;
    const std::wstring* path;
  };
  std::vector<Kept> kept;
  kept.reserve(ordered.size());
  std::vector<const PSPlugDir*> lines;
  lines.reserve(ordered.size());
  // Open addressing, at most half full: each slot holds a kept path's
  // place in `kept` plus one, or 0.
  std::size_t slotCount = 2;
  while (slotCount < 2 * ordered.size()) slotCount *= 2;
  std::vector<std::uint32_t> slots(slotCount, 0);
  const std::size_t mask = slotCount - 1;
  for (auto candidate = ordered.rbegin(); candidate != ordered.rend();
       ++candidate) {
    const std::wstring& path = candidate->pathInPlace();
    const std::uint32_t hash = caseFreeHash(path);
    std::size_t slot = hash & mask;
    bool seen = false;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
      const Kept& earlier = kept[slots[slot] - 1];
      if (earlier.hash == hash && sameListPath(*earlier.path, path)) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    kept.push_back({hash, &path});
    slots[slot] = static_cast<std::uint32_t>(kept.size());
    lines.push_back(&*candidate);
  }
  return lines;
}

std::string preferenceList(const CandidateList& ordered, const HostText& host,
                           std::string* names) {
  std::string list;
  bool first = true;
  for (const PSPlugDir* line : preferenceLines(ordered)) {
    if (!first) {
      list += "\r\n";
      if (names) *names += "\r\n";
    }
    first = false;
    list += pathForHost(*line, host);
    if (names) *names += host.bytesOf(lineNameOf(*line));
  }
  return list;
}

}  // namespace pxps
