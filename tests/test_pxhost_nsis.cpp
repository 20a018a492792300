// pxhost --nsis: the dry run of an nsPxPS::Find call, on a replayed sample
// machine, with the decision that explains it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/pxhost_process.h"

namespace {

using pxtest::hasLine;
using pxtest::runPxhost;

std::vector<std::string> onTodaysMachine(std::vector<std::string> switches) {
  std::vector<std::string> arguments = {
      "--machine", pxtest::kSamples + "/registry/todays-machine.reg", "--nsis"};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  return arguments;
}

const std::vector<std::string> kSharpen64 = {
    R"(/InstallPathKey=HKCU\Software\Example Filters\Sharpen)",
    "/InstallPathLabel=PluginFolder64",
    R"(/DefaultPath=C:\Program Files\Example Filters\Sharpen)",
    "/Editors=Photoshop, Photoshop shared folder",
    "/PluginArchitecture=x64",
    "/ProductName=Sharpen"};

TEST(PxhostNsis, ShowsFindsAnswerAndTheDecision) {
  const auto run = runPxhost(onTodaysMachine(kSharpen64));
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  EXPECT_TRUE(hasLine(run.out, "    answer: \"ok\"")) << run.out;
  EXPECT_TRUE(hasLine(
      run.out,
      R"(    chosen folder: "C:\Program Files\Common Files\Adobe\Plug-Ins\CC\Sharpen")"))
      << run.out;
  EXPECT_TRUE(hasLine(
      run.out,
      "    line 1 name: \"Adobe Photoshop CC and later (shared folder)\""))
      << run.out;
  EXPECT_TRUE(hasLine(run.out, "  decision (the module's own search, again):"))
      << run.out;
  EXPECT_TRUE(hasLine(run.out,
                      "result: Find answered the folders as decided, no "
                      "message box (exit status 0)"))
      << run.out;
}

TEST(PxhostNsis, AFaultyConfigurationIsFindsErrorText) {
  std::vector<std::string> switches = kSharpen64;
  switches.push_back("/Editors=GIMP");
  const auto run = runPxhost(onTodaysMachine(switches));
  EXPECT_EQ(run.exitCode, 1u) << run.out << run.err;
  EXPECT_TRUE(hasLine(run.out, "    answer: \"error\"")) << run.out;
  EXPECT_TRUE(
      hasLine(run.out, "    error: \"nsPxPS::Find: /Editors is given twice.\""))
      << run.out;
}

// A switch in letters the ANSI code page lacks reaches Find as given, as an
// NSIS installer, which is Unicode, gives it; pxhost, whose reference host
// takes texts in that code page, shows each such letter by its number and
// says why it does not explain the answer.
TEST(PxhostNsis, TakesSwitchesBeyondTheAnsiCodePage) {
  const auto run = runPxhost(
      {"--machine", pxtest::kSamples + "/registry/nothing-installed.reg",
       "--nsis", R"(/InstallPathKey=HKCU\Software\Example Filters\Sharpen)",
       "/InstallPathLabel=PluginFolder",
       R"(/DefaultPath=C:\Users\Иван\Filters)"});
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  const std::string shown =
      R"(C:\Users\<U+0418><U+0432><U+0430><U+043D>\Filters)";
  EXPECT_TRUE(hasLine(run.out, "    chosen folder: \"" + shown + "\""))
      << run.out;
  EXPECT_TRUE(hasLine(run.out,
                      "  no decision to explain it: pxhost takes texts in the "
                      "ANSI code page (1252), which lacks a letter of "
                      "/DefaultPath=" +
                          shown))
      << run.out;
  EXPECT_TRUE(hasLine(run.out,
                      "result: Find answered the folders as decided, no "
                      "message box (exit status 0)"))
      << run.out;
}

TEST(PxhostNsis, TakesNoConfigurationBesideTheSwitches) {
  std::vector<std::string> arguments = onTodaysMachine(kSharpen64);
  arguments.insert(arguments.end(), {"/END", "--config", pxtest::kConfig});
  const auto run = runPxhost(arguments);
  EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
  EXPECT_NE(run.err.find("option --nsis takes the configuration as Find's"),
            std::string::npos)
      << run.err;
}

}  // namespace
