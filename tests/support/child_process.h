#pragma once
// Runs a Windows program as a child of the test inside the same Wine
// session (no new wineserver, far cheaper than a start from the shell) and
// collects what it wrote and how it ended.

#include <windows.h>

#include <string>
#include <vector>

namespace pxtest {

struct ProcessResult {
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// program and arguments are Windows paths and texts; each argument is
// quoted so that the child's C runtime reads it back unchanged.
ProcessResult runProcess(const std::string& program,
                         const std::vector<std::string>& arguments);

}  // namespace pxtest
