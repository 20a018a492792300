#pragma once
// What a capture records about the machine it was taken on besides its
// keys and values: each fact a comment line, "; recorded: NAME VALUE",
// which regedit passes over, so that the file still imports. A replay
// takes the Windows kind and the code page from them unless told
// otherwise. Another fact is another row of kMachineFacts.

#include <optional>
#include <string>
#include <vector>

#include "host/disk_facts.h"

namespace pxhost {

struct MachineFacts {
  std::optional<unsigned> windowsBits;   // 32 or 64
  std::optional<unsigned> ansiCodePage;  // GetACP() where it was captured
  // 1 where Windows runs natively on ARM64, 0 elsewhere.
  std::optional<unsigned> windowsArm64;
  DiskFacts disk;
};

struct MachineFactRow {
  const char* name;  // as the file writes it
  std::optional<unsigned> MachineFacts::*value;
  bool (*accepts)(unsigned);
  const char* accepted;  // for the error on a value not accepted
};

inline constexpr MachineFactRow kMachineFacts[] = {
    {"windows", &MachineFacts::windowsBits,
     [](unsigned bits) { return bits == 32 || bits == 64; }, "32 or 64"},
    {"ansi-code-page", &MachineFacts::ansiCodePage,
     [](unsigned page) { return page > 0 && page <= 65535; },
     "a code page number"},
    {"windows-arm64", &MachineFacts::windowsArm64,
     [](unsigned arm64) { return arm64 <= 1; }, "0 or 1"},
};

inline constexpr char kRecordedPrefix[] = "recorded: ";

// The comment lines (without "; ") for each fact known.
std::vector<std::wstring> recordedLines(const MachineFacts& facts);

// For a comment line's text after "; ": false when it records no fact;
// throws std::invalid_argument saying what is wrong with a known fact's
// value. A fact this host does not know is passed over, so that a newer
// capture still replays.
bool readRecordedLine(const std::wstring& comment, MachineFacts& facts);

}  // namespace pxhost
