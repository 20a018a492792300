// How an author's configuration reaches the plug-in through pxhost: INI
// files and the command line, the configuration box, the hints on near
// misses, and the usage text.

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/fixtures/pxhost_process.h"
#include "tests/support/pxhost_on_samples.h"
#include "version_numbers.h"

namespace {

using pxtest::hasLine;
using pxtest::kSampleConfig;
using pxtest::ProcessResult;
using pxtest::PxhostOnSamples;
using pxtest::runPxhost;
using pxtest::scratchFile;
using pxtest::withSampleConfig;

constexpr char kConfigBox[] =
    R"(       text "There appears to be an error in the Pelorin configuration\nfile used to create this installer.  Please ensure that you\nhave added the InstallPathKey, InstallPathLabel and\nDefaultPath to the \"Config\" ParamGroup of pxPSPlugin,\nand that you have given each of the variables values.\n")";

TEST_F(PxhostOnSamples, AConfigurationBoxIsShownAsTextAndFailsTheRun) {
  importSample("two-photoshops.reg");
  const std::vector<std::string> faulty[] = {
      // A parameter missing: only two given on the command line.
      {"--param", R"(Config.InstallPathKey=HKCU\Software\Example Filters)",
       "--param", "Config.InstallPathLabel=InstallDir"},
      // --param overrides the file; an empty value counts as missing.
      withSampleConfig({"--param", "Config.DefaultPath="}),
      // A reference to an empty variable expands to nothing.
      withSampleConfig(
          {"--param", "Config.InstallPathLabel=%Label%", "--var", "Label="}),
  };
  for (const auto& arguments : faulty) {
    SCOPED_TRACE(arguments[1]);
    const ProcessResult run = runPxhost(arguments);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(
        hasLine(run.out,
                "  message boxes: 1\n"
                R"(    1. caption "pxPSPlugin", type 0x0, no owner window)"
                "\n" +
                    std::string(kConfigBox)))
        << run.out;
    EXPECT_TRUE(hasLine(run.out, "  InstallPath (not set)"));
    EXPECT_TRUE(hasLine(
        run.out, "result: the plug-in showed 1 message box (exit status 1)"));
  }
}

// The installer hands the plug-in its texts in the ANSI code page: an INI
// file (UTF-8) and the command line must reach it so alike, and the report
// is UTF-8 throughout.
TEST_F(PxhostOnSamples, IniAndCommandLineTextsReachThePluginInOneCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252";
  importSample("nothing-installed.reg");
  const std::string config =
      "[Config]\nInstallPathKey=HKCU\\Software\\Example Filters\n"
      "InstallPathLabel=Dir\n";
  const std::string fromFile =
      scratchFile("cafe.ini", config + "DefaultPath=C:\\Caf\u00E9\n");  // UTF-8
  const std::string fromCommandLine = scratchFile("plain.ini", config);
  const ProcessResult file = runPxhost({"--config", fromFile});
  const ProcessResult line = runPxhost({"--config", fromCommandLine, "--param",
                                        "Config.DefaultPath=C:\\Caf\u00E9"});
  ASSERT_EQ(file.exitCode, 0u) << file.err;
  ASSERT_EQ(line.exitCode, 0u) << line.err;
  // One byte for the letter, as the ANSI code page holds it, not UTF-8's two.
  EXPECT_TRUE(
      hasLine(file.out,
              "    11. CM_PARSETEXT \"C:\\Caf\u00E9\", extra 0, last 1 -> "
              "8"))
      << file.out;
  EXPECT_TRUE(hasLine(file.out, "  InstallPath = \"C:\\Caf\u00E9\""));
  const auto fromRun = [](const std::string& out) {
    return out.substr(out.find("start event"));
  };
  EXPECT_EQ(fromRun(file.out), fromRun(line.out));
}

TEST_F(PxhostOnSamples, IniFilesMayUseCrLfBomCommentsQuotesAndMoreGroups) {
  importSample("nothing-installed.reg");
  const std::string ini =
      scratchFile("windows-style.ini",
                  "\xEF\xBB\xBF; saved by Notepad\r\n"
                  "[Other]\r\nDefaultPath=C:\\Wrong\r\n"
                  "# another comment\r\n"
                  "[ Config ]\r\n"
                  "  InstallPathKey = HKLM\\Software\\Example Filters  \r\n"
                  "InstallPathLabel=Dir\r\n"
                  "DefaultPath=\" \"\r\n");
  const ProcessResult run = runPxhost({"--config", ini});
  // A quoted blank is a value the plug-in accepts, and the default it gives;
  // no folder the installer could use.
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  EXPECT_TRUE(hasLine(run.out, "  InstallPath = \" \"")) << run.out;
  EXPECT_TRUE(hasLine(run.out, "  unusable: InstallPath \" \" is blanks only"))
      << run.out;
  EXPECT_TRUE(hasLine(
      run.out,
      R"(    2. CM_GETPCPARAM "Config.InstallPathKey", extra buffer, last 1 -> 30, filled "HKLM\Software\Example Filters")"))
      << run.out;
}

struct HintCase {
  const char* ini;  // a section; the sound lines it lacks are added
  std::vector<std::string> more;
  std::string hint;        // the start of the one line after "  hint: "
  bool asWritten = false;  // the section alone, nothing added
};

// Each near miss of a configuration in one line beside the run, read from
// what the plug-in asked for and what it was given.
TEST_F(PxhostOnSamples, HintsNameTheAuthorsNearMisses) {
  importSample("nothing-installed.reg");
  const std::string key = "InstallPathKey=HKCU\\Software\\Example\n";
  const std::string label = "InstallPathLabel=Dir\n";
  const std::string folder = "DefaultPath=C:\\Filters\n";
  const HintCase cases[] = {
      {"[config]\n",
       {},
       "[config] differs from [Config], the group the plug-in reads, only in "
       "letter case: the installer matches names exactly; did you mean "
       "[Config]?"},
      {"[Config]\ninstallPathKey=HKCU\\X\n",
       {},
       "Config.installPathKey differs from InstallPathKey, which the plug-in "
       "reads, only in letter case: the installer matches names exactly; did "
       "you mean InstallPathKey?"},
      // Within two letters' edits: a slip for the name.
      {"[Config]\nPluginArchitecure=x64\n",
       {},
       "Config.PluginArchitecure is given, but the plug-in does not read it; "
       "did you mean PluginArchitecture?\n"},
      {"[Config]\nEditros=Photoshop\n",
       {},
       "Config.Editros is given, but the plug-in does not read it; did you "
       "mean Editors?\n"},
      {"[Config]\nEditors=Photoshop, PhotoLine, Photplus\n",
       {},
       "Config.Editors item \"Photplus\" is no editor family the plug-in "
       "knows; did you mean PhotoPlus?\n"},
      {"[Config]\nEditors=Photoshop,, PhotoLine\n",
       {},
       "Config.Editors item 2 is empty\n"},
      {"[Config]\nInstallPathKey=HKCU\\X\nDefaultPath=C:\\\n",
       {},
       "Config.InstallPathLabel is not given",
       true},
      {"[Config]\nInstallPathKey=HKCU\\X\nInstallPathLabel=\n",
       {},
       "Config.InstallPathLabel is given empty"},
      {"[Config]\nInstallPathKey=HKCU\\X\nInstallPathLabel=%Label%\n",
       {"--var", "Label="},
       "Config.InstallPathLabel \"%Label%\" expands to nothing"},
      {"[Config]\nDefaultPath=%ProgramFile%\\Filters\n",
       {},
       "Config.DefaultPath still holds %ProgramFile% after expansion: no "
       "installer variable ProgramFile is defined (with pxhost: --var "
       "ProgramFile=...)"},
      {"[Config]\nInstallPath=C:\\Elsewhere\n",
       {},
       "Config.InstallPath is given, but the plug-in does not read it (it "
       "reads InstallPathKey, InstallPathLabel, DefaultPath"},
      {"[Config]\nInstallPathKey=hklm\\Software\\Example\n",
       {},
       "Config.InstallPathKey \"hklm\\Software\\Example\" starts with "
       "neither HKLM\\ nor HKCU\\ (upper case, one backslash), so the "
       "plug-in looks for no earlier installation; write "
       "\"HKLM\\Software\\Example\""},
      {"[Config]\nInstallPathKey=HKEY_CURRENT_USER\\Software\\Example\n",
       {},
       "Config.InstallPathKey \"HKEY_CURRENT_USER\\Software\\Example\" "
       "starts with neither HKLM\\ nor HKCU\\ (upper case, one "
       "backslash), so the plug-in looks for no earlier installation; write "
       "\"HKCU\\Software\\Example\""},
      {"[Config]\nInstallPathKey=Software\\Example\n",
       {},
       "Config.InstallPathKey \"Software\\Example\" starts with neither "
       "HKLM\\ nor HKCU\\ (upper case, one backslash), so the plug-in "
       "looks for no earlier installation\n"},
      // Every slip in the key named, and the whole key written as meant.
      {"[Config]\nInstallPathKey=HKCU/Software/Example\n",
       {},
       "Config.InstallPathKey \"HKCU/Software/Example\" starts with neither "
       "HKLM\\ nor HKCU\\ (upper case, one backslash), so the plug-in "
       "looks for no earlier installation; write \"HKCU\\Software\\Example\" "
       "(a backslash for each /)\n"},
      {"[Config]\nInstallPathKey=\" HKCU\\Software\\Example\"\n",
       {},
       "Config.InstallPathKey \" HKCU\\Software\\Example\" starts with neither "
       "HKLM\\ nor HKCU\\ (upper case, one backslash), so the plug-in "
       "looks for no earlier installation; write \"HKCU\\Software\\Example\" "
       "(no blank before it)\n"},
      {"[Config]\nInstallPathKey=HKCU\\\\Software\\Example\n",
       {},
       "Config.InstallPathKey \"HKCU\\\\Software\\Example\" names no key as "
       "written; write \"HKCU\\Software\\Example\" (one backslash between key "
       "names)\n"},
      {"[Config]\nInstallPathKey=HKCU\\Software/Example\n",
       {},
       "Config.InstallPathKey \"HKCU\\Software/Example\" names no key as "
       "written; write \"HKCU\\Software\\Example\" (a backslash for each "
       "/)\n"},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.hint);
    // The case's lines first: the ones it gives override the sound ones.
    std::string ini = c.ini;
    for (const std::string& sound : {key, label, folder}) {
      const std::string name = sound.substr(0, sound.find('=') + 1);
      if (!c.asWritten && ini.find("\n" + name) == std::string::npos) {
        ini += sound;
      }
    }
    std::vector<std::string> arguments = {"--config",
                                          scratchFile("hint.ini", ini)};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    const ProcessResult run = runPxhost(arguments);
    EXPECT_NE(run.out.find("\n  hint: " + c.hint), std::string::npos)
        << run.out;
    // That one and no other.
    EXPECT_EQ(run.out.find("  hint: "), run.out.rfind("  hint: ")) << run.out;
  }

  // A faulty optional parameter has a box of its own that names it; the
  // optional ones not given are no near miss.
  const ProcessResult optional = runPxhost(withSampleConfig(
      {"--param", "Config.Editors=Gimp", "--param", "Config.Unread=1"}));
  EXPECT_EQ(optional.exitCode, 1u);
  EXPECT_NE(optional.out.find("the Editors parameter"), std::string::npos)
      << optional.out;
  EXPECT_EQ(optional.out.find("is not given"), std::string::npos)
      << optional.out;
}

// Both builds of a plug-in that record one earlier installation: the second
// follows the first into an editor that cannot load it, which pxhost names.
TEST_F(PxhostOnSamples, AnEarlierInstallationOfTheOtherBuildIsNamed) {
  importSample("nothing-installed.reg");
  registry_.addPhotoshop("60.0", "C:\\PS32\\Plug-ins");
  registry_.setString(HKEY_CURRENT_USER, "Software\\Example Filters\\Sharpen",
                      "InstallDir", "C:\\PS32\\Plug-ins\\Sharpen\\");
  const auto run = [](const char* architecture) {
    return runPxhost(withSampleConfig(
        {"--param", "Config.Editors=Photoshop", "--param",
         std::string("Config.PluginArchitecture=") + architecture}));
  };
  const ProcessResult x64 = run("x64");
  EXPECT_TRUE(hasLine(
      x64.out,
      "  hint: the earlier installation \"C:\\PS32\\Plug-ins\\Sharpen\\\" is "
      "Photoshop 60's folder for a 32-bit plug-in, which the search for a "
      "64-bit plug-in does not offer: if you ship both builds, have each "
      "record its own earlier installation (for example "
      "InstallPathLabel=InstallDir_%PluginBits%), or this build follows the "
      "other one into that editor"))
      << x64.out;
  // The build whose editor it is: nothing to warn of.
  const ProcessResult x86 = run("x86");
  EXPECT_EQ(x86.out.find("the earlier installation \""), std::string::npos)
      << x86.out;
}

// A name plainly meant otherwise fails a run that is otherwise sound; a
// name near none is only a hint.
TEST_F(PxhostOnSamples, ASlipInANameIsNoSuccess) {
  importSample("nothing-installed.reg");
  const std::string slipResult =
      "result: InstallPath written, but the configuration names a name "
      "otherwise than meant (did you mean ...? above) (exit status 1)";
  for (const char* slip :
       {"Config.PluginArchitecure=x64", "Config.editors=Photoshop"}) {
    SCOPED_TRACE(slip);
    const ProcessResult run = runPxhost(withSampleConfig({"--param", slip}));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(hasLine(run.out, slipResult)) << run.out;
  }
  const ProcessResult unrelated =
      runPxhost(withSampleConfig({"--param", "Config.Unread=1"}));
  EXPECT_EQ(unrelated.exitCode, 0u) << unrelated.out;

  // The earlier installation's key without the value named: the values it
  // holds, nearest first, at most ten.
  const std::string product = "Software\\Example Filters\\Sharpen";
  registry_.setString(HKEY_CURRENT_USER, product, "Version", "2.1");
  registry_.setString(HKEY_CURRENT_USER, product, "InstallDir", "D:\\Sharpen");
  const ProcessResult label = runPxhost(
      withSampleConfig({"--param", "Config.InstallPathLabel=InstalDir"}));
  EXPECT_EQ(label.exitCode, 1u);
  EXPECT_TRUE(
      hasLine(label.out,
              "  hint: HKCU\\Software\\Example Filters\\Sharpen holds no value "
              "\"InstalDir\", so no earlier installation is found; it holds "
              "\"InstallDir\", \"Version\" (nearest first); did you mean "
              "InstallPathLabel=InstallDir?"))
      << label.out;
  EXPECT_TRUE(hasLine(label.out, slipResult)) << label.out;
  for (int i = 0; i < 10; ++i) {
    registry_.setString(HKEY_CURRENT_USER, product, "Other" + std::to_string(i),
                        "x");
  }
  const ProcessResult many = runPxhost(
      withSampleConfig({"--param", "Config.InstallPathLabel=Folder"}));
  EXPECT_EQ(many.exitCode, 0u);
  EXPECT_NE(many.out.find("\" and 2 more (nearest first)\n"), std::string::npos)
      << many.out;
}

// The block of lines that starts with heading, up to the next line at its
// indent or less.
std::string blockOf(const std::string& out, const std::string& heading) {
  const std::size_t start = out.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const std::size_t indent = heading.find_first_not_of(' ');
  std::size_t end = start + heading.size() + 2;
  while (end < out.size() && out.find_first_not_of(' ', end) - end > indent) {
    end = out.find('\n', end) + 1;
  }
  return out.substr(start + 1, end - start - 1);
}

std::vector<std::string> hintsOf(const std::string& out) {
  std::vector<std::string> hints;
  for (std::size_t at = out.find("\n  hint: "); at != std::string::npos;
       at = out.find("\n  hint: ", at + 1)) {
    const std::size_t start = at + 9;
    hints.push_back(out.substr(start, out.find('\n', start) - start));
  }
  return hints;
}

// Settings as a hint proposes them: "give A=B and C=D", "leave A out",
// "give A=B and leave C out"; empty when the hint proposes none.
std::map<std::string, std::string> adviceOf(const std::string& hint) {
  std::map<std::string, std::string> settings;  // "": left out
  std::size_t start = hint.find("; give ");
  if (start == std::string::npos) start = hint.find("; leave ");
  if (start == std::string::npos) return settings;
  std::string advice = hint.substr(start + 2);
  advice = advice.substr(0, advice.find(" if your plug-in is "));
  if (advice.rfind("give ", 0) == 0) advice.erase(0, 5);
  for (std::size_t at = 0; at <= advice.size();) {
    const std::size_t end = std::min(advice.find(" and ", at), advice.size());
    const std::string item = advice.substr(at, end - at);
    if (item.rfind("leave ", 0) == 0) {
      settings[item.substr(6, item.size() - 6 - 4)] = "";
    } else {
      settings[item.substr(0, item.find('='))] =
          item.substr(item.find('=') + 1);
    }
    at = end + 5;
  }
  return settings;
}

// A hint that proposes settings names every one needed: run with them, the
// next run finds a folder of the editor the hint names, and none of its
// hints takes a setting back or proposes a further step for the same place
// (a hint for a plug-in of the other architecture aside).
TEST_F(PxhostOnSamples, EachHintsAdviceFindsTheFolderInOneStep) {
  const struct {
    const char* sample;
    std::map<std::string, std::string> settings;
    std::size_t advised;  // hints that propose settings
  } cases[] = {
      {"todays-machine.reg", {}, 2},
      {"todays-machine.reg", {{"PluginArchitecture", "x64"}}, 3},
      {"near-misses.reg", {}, 1},
      {"near-misses.reg", {{"PluginArchitecture", "x64"}}, 1},
  };
  const auto run = [&](const std::map<std::string, std::string>& settings) {
    std::vector<std::string> arguments;
    for (const auto& [name, value] : settings) {
      arguments.push_back("--param");
      arguments.push_back("Config." + name + "=" + value);
    }
    return runPxhost(withSampleConfig(arguments));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    importSample(c.sample);
    std::size_t advised = 0;
    for (const std::string& hint : hintsOf(run(c.settings).out)) {
      const auto advice = adviceOf(hint);
      if (advice.empty()) continue;
      ++advised;
      SCOPED_TRACE(hint);
      std::map<std::string, std::string> settings = c.settings;
      for (const auto& [name, value] : advice) {
        if (value.empty()) {
          settings.erase(name);
        } else {
          settings[name] = value;
        }
      }
      // "64-bit Photoshop is registered (HKLM\... view: "190.0", ...)"
      std::string family = hint.substr(0, hint.find(" is registered ("));
      if (family.find("-bit ") != std::string::npos) {
        family.erase(0, family.find("-bit ") + 5);
      }
      const std::size_t placeStart = hint.find(" (") + 2;
      const std::size_t keysStart = hint.find(": \"", placeStart);
      const std::string place = hint.substr(placeStart, keysStart - placeStart);
      const std::string keys =
          hint.substr(keysStart, hint.find(')', keysStart) - keysStart);
      const ProcessResult next = run(settings);
      const std::string candidates =
          blockOf(next.out, "  candidates, best first:");
      bool found = false;
      for (std::size_t at = keys.find('"'); at != std::string::npos;
           at = keys.find('"', keys.find('"', at + 1) + 1)) {
        const std::string key =
            keys.substr(at + 1, keys.find('"', at + 1) - at - 1);
        found = found ||
                candidates.find(". " + family + " " + key) != std::string::npos;
      }
      EXPECT_TRUE(found) << candidates;
      for (const std::string& later : hintsOf(next.out)) {
        if (later.find(" if your plug-in is ") != std::string::npos) continue;
        if (adviceOf(later).empty()) continue;
        for (const auto& [name, value] : adviceOf(later)) {
          EXPECT_EQ(advice.count(name), 0u) << later;
        }
        EXPECT_EQ(later.find(place), std::string::npos) << later;
      }
    }
    EXPECT_EQ(advised, c.advised);
  }
}

// Places the search cannot read, said as such: the view a left-out family
// would be read in, an earlier installation in the view the plug-in does
// not read, a PaintShop Pro named by its year.
TEST_F(PxhostOnSamples, HintsNameWhatTheSearchCannotRead) {
  importSample("nothing-installed.reg");
  const ProcessResult x64 =
      runPxhost(withSampleConfig({"--param", "Config.PluginArchitecture=x64"}));
  EXPECT_TRUE(
      hasLine(x64.out,
              "    Photoshop Elements, HKLM\\Software\\Adobe\\Photoshop "
              "Elements (64-bit view): not read: family not asked for "
              "(see Editors)"))
      << x64.out;

  registry_.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\Example Filters");
  registry_.setString(HKEY_LOCAL_MACHINE, "Software\\Example Filters\\Sharpen",
                      "InstallDir", "D:\\Filters",
                      pxtest::RegistryView::k64Bit);
  registry_.addKey(HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro\\2023");
  const ProcessResult run = runPxhost(withSampleConfig(
      {"--param",
       "Config.InstallPathKey=HKLM\\Software\\Example Filters\\Sharpen",
       "--param", "Config.Editors=Paint Shop Pro"}));
  EXPECT_EQ(run.exitCode, 0u) << run.out;
  EXPECT_TRUE(hasLine(
      run.out,
      "  hint: HKCU\\Software\\Corel\\PaintShop Pro\\2023 is a PaintShop Pro "
      "named by its year, which records its folders where no public source "
      "confirms: the plug-in does not guess (see \"What stays unfound\" in "
      "GUIDE.md)"))
      << run.out;
  if (!pxhost::runsOn64BitWindows()) return;
  EXPECT_TRUE(hasLine(
      run.out,
      "  hint: the earlier installation is recorded in the 64-bit view only "
      "(HKLM\\Software\\Example Filters\\Sharpen, value \"InstallDir\": "
      "\"D:\\Filters\"), which the plug-in, a 32-bit program, does not read; "
      "have your installer record it in the 32-bit view, as a 32-bit "
      "installer does, or under HKCU\\"))
      << run.out;
}

// Every Config parameter a sound run asks for is named where an author
// looks: --help, and the hint on a name the plug-in does not read, also
// when the configuration box ended the run before the optional ones.
TEST_F(PxhostOnSamples, EveryConfigParameterIsNamedInHelpAndHints) {
  importSample("nothing-installed.reg");
  const std::string sound = runPxhost(kSampleConfig).out;
  const std::string help = runPxhost({"--help"}).out;
  const ProcessResult boxed = runPxhost(withSampleConfig(
      {"--param", "Config.DefaultPath=", "--param", "Config.Unread=1"}));
  const std::string unread =
      "  hint: Config.Unread is given, but the plug-in does not read it";
  ASSERT_TRUE(hasLine(boxed.out, "  message boxes: 1")) << boxed.out;
  const std::size_t hint = boxed.out.find(unread);
  ASSERT_NE(hint, std::string::npos) << boxed.out;
  const std::string hintLine =
      boxed.out.substr(hint, boxed.out.find('\n', hint) - hint);
  const std::string asking = "CM_GETPCPARAM \"Config.";
  std::size_t names = 0;
  for (std::size_t at = sound.find(asking); at != std::string::npos;
       at = sound.find(asking, at + 1)) {
    const std::size_t start = at + asking.size();
    const std::string name =
        sound.substr(start, sound.find('"', start) - start);
    EXPECT_NE(help.find(name), std::string::npos) << name;
    EXPECT_NE(hintLine.find(" " + name), std::string::npos) << name;
    ++names;
  }
  EXPECT_GE(names, 6u);
}

TEST(PxhostUsage, HelpListsTheOptionsAndExitStatuses) {
  const ProcessResult run = runPxhost({"--help"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out.rfind("usage: pxhost [options]\n", 0), 0u);
  for (const char* option : {"--dll", "--config", "--param", "--var", "--runs",
                             "--host-version", "--show-boxes", "--trace"}) {
    EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos)
        << option;
  }
  for (const char* status : {"Exit status: 0", "; 1 ", "; 2 ", "; 3 "}) {
    EXPECT_NE(run.out.find(status), std::string::npos) << status;
  }
  // The spellings of other tools give the same text, in any letter case.
  for (const char* alias :
       {"-h", "/?", "-?", "/h", "/help", "-help", "--HELP", "/Help", "-H"}) {
    const ProcessResult other = runPxhost({alias});
    EXPECT_EQ(other.exitCode, 0u) << alias;
    EXPECT_EQ(other.out, run.out) << alias;
  }
  const ProcessResult version = runPxhost({"--version"});
  EXPECT_EQ(version.exitCode, 0u);
  EXPECT_EQ(version.out, "pxhost " PXPS_VERSION_TEXT "\n");
}

// A box the plug-in shows is printed; shown for real where no desktop can
// show it, the report says so rather than passing it for one the user saw.
TEST_F(PxhostOnSamples, ABoxThatCannotBeShownForRealIsSaidToBeSo) {
  const HWND window =
      CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                      nullptr, nullptr, nullptr, nullptr);
  if (window) {
    DestroyWindow(window);
    GTEST_SKIP() << "a desktop to show boxes on: a real box would wait";
  }
  importSample("nothing-installed.reg");
  const ProcessResult run = runPxhost(
      withSampleConfig({"--show-boxes", "--param", "Config.DefaultPath="}));
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.out.find("\n       --show-boxes could not show it "
                         "(MessageBoxA failed: Windows error "),
            std::string::npos)
      << run.out;
}

}  // namespace
