// The module's stack guard, in a program built as the shipped DLL is: a
// frame overwritten past its buffer ends the process at once, as a failed
// security check ends it on Windows, and the guard differs between
// processes.

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/build_path.h"
#include "tests/fixtures/child_process.h"

namespace {

std::string overrunProgram() {
  return pxtest::ansiWindowsPath(PXPS_STACK_OVERRUN_EXE);
}

TEST(StackProtector, AnOverwrittenFrameEndsTheProcessBeforeItReturns) {
  const pxtest::ProcessResult fits =
      pxtest::runProcess(overrunProgram(), {"overrun", "seven.."});
  EXPECT_EQ(fits.exitCode, 0u);
  EXPECT_EQ(fits.out, "seven..\r\nreturned\r\n");

  const pxtest::ProcessResult overrun = pxtest::runProcess(
      overrunProgram(), {"overrun", "a text far longer than eight bytes"});
  EXPECT_EQ(overrun.exitCode, static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN));
  EXPECT_EQ(overrun.out.find("returned"), std::string::npos) << overrun.out;
}

TEST(StackProtector, TheGuardIsMadeAfreshForEachProcess) {
  const std::string first = pxtest::runProcess(overrunProgram(), {"guard"}).out;
  const std::string second =
      pxtest::runProcess(overrunProgram(), {"guard"}).out;
  EXPECT_NE(first, "00000000\n");
  EXPECT_NE(first, second);
}

}  // namespace
