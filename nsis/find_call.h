#pragma once
// What nsPxPS::Find answers: the module's own search, configured by the
// call's switches in place of the "Config" ParamGroup, with each line's
// folder and name handed back on the stack.

#include <string>
#include <vector>

#include "nsis/switches.h"

namespace pxps::nsis {

// The switch that gives the folder made inside each editor's plug-in folder.
inline constexpr char kProductNameSwitch[] = "ProductName";

struct FoundLine {
  std::wstring folder;
  std::wstring name;
};

struct FindAnswer {
  std::wstring fault;            // empty when the configuration passed
  std::vector<FoundLine> lines;  // best first; the first is the chosen one
};

// Reads the switches as the module reads "Config" (the same names, the same
// rules for a faulty configuration), searches and orders the candidates.
// Every editor folder ends in the /ProductName= folder, or is the editor's
// plug-in folder itself without it. Raises only what the search raises
// (running out of memory).
FindAnswer answerFind(const std::vector<Switch>& switches);

// What the script pops, in order: "ok", the chosen folder, the number of
// lines, then each line's folder and name; or "error" and the fault's text.
// A folder that an entry of stringSize characters cannot hold would reach
// the script cut, so it makes an error instead.
std::vector<std::wstring> poppedTexts(const FindAnswer& answer,
                                      std::size_t stringSize);

inline constexpr wchar_t kFoundWord[] = L"ok";
inline constexpr wchar_t kErrorWord[] = L"error";

}  // namespace pxps::nsis
