// nsPxPS::Find called as an NSIS installer calls it: the module's own
// search answered on the stack, the switches taken as NSIS plug-ins take
// them, every faulty configuration an error text and nothing else, and
// running out of memory at any allocation never a silent wrong answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/code_page.h"
#include "nsis/find_call.h"
#include "tests/fixtures/nsis_session.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/fixtures/rich_registry.h"
#include "tests/support/param_name.h"

namespace {

using pxhost::NsisAnswer;
using pxtest::switches;

// What a script leaves beneath the call's own entries.
const std::wstring kScriptsOwn = L"the script's own";

// Today's machine searched for a 64-bit plug-in, with the earlier
// installation's record read.
std::vector<std::pair<std::wstring, std::wstring>> todaysSwitches() {
  return {{L"InstallPathKey", L"HKCU\\Software\\PxTest\\Product"},
          {L"InstallPathLabel", L"InstallDir"},
          {L"DefaultPath", L"C:\\Program Files\\Plugins"},
          {L"Editors", L"Photoshop, Photoshop Elements, Paint Shop Pro"},
          {L"PluginArchitecture", L"x64"},
          {L"ProductName", L"Sharpen"}};
}

std::vector<std::wstring> withScriptsOwn(std::vector<std::wstring> entries) {
  entries.push_back(L"/END");
  entries.push_back(kScriptsOwn);
  return entries;
}

class NsisFind : public ::testing::Test {
 protected:
  void SetUp() override { pxtest::addTodaysEditors(registry_); }

  pxtest::RegistryTree registry_;
  pxtest::NsisSession session_;
};

TEST_F(NsisFind, AnswersWithTheModulesSearchOnTheStack) {
  const NsisAnswer answer =
      session_.find(withScriptsOwn(switches(todaysSwitches())));
  // The same search in this program, from the same sources.
  std::vector<pxps::nsis::Switch> asTaken;
  for (const auto& [name, value] : todaysSwitches()) {
    asTaken.push_back({name, value, true});
  }
  std::vector<std::wstring> expected = pxps::nsis::poppedTexts(
      pxps::nsis::answerFind(asTaken), pxhost::kNsisStringSize);
  expected.push_back(kScriptsOwn);
  EXPECT_EQ(answer.stack, expected);
  EXPECT_FALSE(answer.errorFlag);
  ASSERT_GE(answer.stack.size(), 9u);
  EXPECT_EQ(answer.stack[0], L"ok");
  EXPECT_EQ(answer.stack[1], L"C:\\PS 2025\\Plug-ins\\Sharpen");
  EXPECT_EQ(answer.stack[3], answer.stack[1]);
  EXPECT_EQ(answer.stack[4], L"Adobe Photoshop 2025");
  EXPECT_EQ(answer.stack[answer.stack.size() - 3],
            L"C:\\Program Files\\Plugins");
  EXPECT_EQ(answer.stack[answer.stack.size() - 2], L"Default folder");
  EXPECT_EQ(std::stoul(answer.stack[2]) * 2 + 4, answer.stack.size());
  EXPECT_TRUE(session_.boxes.boxes().empty());
  EXPECT_EQ(session_.registry.openKeys(), 0u);
}

TEST_F(NsisFind, WithoutProductNameOffersTheEditorsOwnFolders) {
  auto named = todaysSwitches();
  named.pop_back();
  const NsisAnswer answer = session_.find(withScriptsOwn(switches(named)));
  ASSERT_GE(answer.stack.size(), 2u);
  EXPECT_EQ(answer.stack[1], L"C:\\PS 2025\\Plug-ins");
}

TEST_F(NsisFind, TakesTheSwitchesUpToEndOrTheFirstOtherEntry) {
  // The script's own entry beneath /END may start with a slash too.
  std::vector<std::wstring> entries = switches(todaysSwitches());
  entries.insert(entries.end(), {L"/END", L"/Editors=GIMP", kScriptsOwn});
  NsisAnswer answer = session_.find(entries);
  ASSERT_GE(answer.stack.size(), 3u);
  EXPECT_EQ(answer.stack[0], L"ok");
  EXPECT_EQ(answer.stack[answer.stack.size() - 2], L"/Editors=GIMP");
  EXPECT_EQ(answer.stack.back(), kScriptsOwn);

  entries = switches(todaysSwitches());
  entries.push_back(kScriptsOwn);
  answer = session_.find(entries);
  EXPECT_EQ(answer.stack[0], L"ok");
  EXPECT_EQ(answer.stack.back(), kScriptsOwn);
  EXPECT_NE(answer.stack[answer.stack.size() - 2], kScriptsOwn);
}

TEST_F(NsisFind, AFolderLongerThanTheInstallersTextsIsAnError) {
  // Switches that fit entries of 24 characters, a winner that does not.
  const NsisAnswer answer = session_.find(
      withScriptsOwn(switches({{L"InstallPathKey", L"HKCU\\PxTest"},
                               {L"InstallPathLabel", L"Dir"},
                               {L"DefaultPath", L"C:\\Plugins"},
                               {L"Editors", L"Photoshop"},
                               {L"PluginArchitecture", L"x64"},
                               {L"ProductName", L"Sharpen"}})),
      24);
  ASSERT_EQ(answer.stack.size(), 3u);
  EXPECT_EQ(answer.stack[0], L"error");
  EXPECT_EQ(answer.stack[1], L"nsPxPS::Find: a folder ");  // cut to fit
  EXPECT_TRUE(answer.errorFlag);
}

struct Faulty {
  const char* name;
  std::vector<std::wstring> entries;
  std::wstring text;  // the error text, whole
};

void PrintTo(const Faulty& faulty, std::ostream* out) { *out << faulty.name; }

std::vector<std::wstring> todaysWith(const std::wstring& name,
                                     const std::wstring& entry) {
  std::vector<std::wstring> entries;
  bool replaced = false;
  for (const auto& [given, value] : todaysSwitches()) {
    if (given == name) {
      replaced = true;
      if (!entry.empty()) entries.push_back(entry);
    } else {
      entries.push_back(L"/" + given + L"=" + value);
    }
  }
  if (!replaced) entries.push_back(entry);
  return entries;
}

const std::wstring kNeeds =
    L"nsPxPS::Find needs /InstallPathKey=, /InstallPathLabel= and "
    L"/DefaultPath=, each with a value; ";

const std::wstring kEditorsTake =
    L"Give it a comma-separated list of any of Photoshop,\nPhotoshop "
    L"Elements, Paint Shop Pro (or PaintShop Pro),\nPhotoshop shared folder, "
    L"PhotoLine, PhotoPlus, Affinity\nPhoto and Affinity, or leave it "
    L"empty.\n";

const Faulty kFaulty[] = {
    {"DefaultPath missing", todaysWith(L"DefaultPath", L""),
     kNeeds + L"/DefaultPath= is missing."},
    {"InstallPathKey empty", todaysWith(L"InstallPathKey", L"/InstallPathKey="),
     kNeeds + L"/InstallPathKey= is empty."},
    {"Editors naming no family",
     todaysWith(L"Editors", L"/Editors=Photoshop, GIMP"),
     L"nsPxPS::Find: /Editors= is \"Photoshop, GIMP\". " + kEditorsTake},
    // Named back as given, in letters the ANSI code page lacks.
    {"Editors in Cyrillic", todaysWith(L"Editors", L"/Editors=Фотошоп"),
     L"nsPxPS::Find: /Editors= is \"Фотошоп\". " + kEditorsTake},
    {"a default folder with half a character",
     todaysWith(L"DefaultPath", L"/DefaultPath=C:\\Filters\xd83d"),
     L"nsPxPS::Find: /DefaultPath holds half of a surrogate pair, which is "
     L"no character of any text."},
    {"an architecture of no plug-in",
     todaysWith(L"PluginArchitecture", L"/PluginArchitecture=arm"),
     L"nsPxPS::Find: /PluginArchitecture= is \"arm\". Give it x86, x64 or "
     L"arm64, or leave it empty for x86.\n"},
    {"a list variable, which Find has no use for",
     todaysWith(L"PathListVariable", L"/PathListVariable=Folders"),
     L"nsPxPS::Find: /PathListVariable is no switch of Find. It takes "
     L"/InstallPathKey=, /InstallPathLabel=, /DefaultPath=, /Editors=, "
     L"/PluginArchitecture=, /VerifyInstalled=, /ProductName= and /END."},
    {"a switch without its value", todaysWith(L"Editors", L"/Editors"),
     L"nsPxPS::Find: /Editors has no value: write /Editors=value."},
    {"a switch given twice", todaysWith(L"Unknown", L"/pluginarchitecture=x86"),
     L"nsPxPS::Find: /pluginarchitecture is given twice."},
};

class NsisFindFaulty : public NsisFind,
                       public ::testing::WithParamInterface<Faulty> {};

TEST_P(NsisFindFaulty, GivesItsErrorTextAndNothingElse) {
  session_.registry.resetCounts();
  const NsisAnswer answer = session_.find(withScriptsOwn(GetParam().entries));
  const std::vector<std::wstring> expected = {L"error", GetParam().text,
                                              kScriptsOwn};
  EXPECT_EQ(answer.stack, expected)
      << pxhost::utf8FromUtf16(answer.stack.size() > 1 ? answer.stack[1] : L"");
  EXPECT_TRUE(answer.errorFlag);
  EXPECT_TRUE(session_.boxes.boxes().empty());
  for (const auto function : {pxhost::RegistryFunction::kOpenKey,
                              pxhost::RegistryFunction::kQueryValue}) {
    EXPECT_EQ(session_.registry.count(function), 0u) << "read the registry";
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, NsisFindFaulty,
                         ::testing::ValuesIn(kFaulty), pxtest::ParamName{});

// The earlier installation's key and value and the default folder named in
// letters the ANSI code page lacks (Cyrillic under 1252): read and handed
// back exactly.
TEST_F(NsisFind, TakesSwitchValuesBeyondTheAnsiCodePageExactly) {
  ASSERT_EQ(GetACP(), 1252u);
  const std::wstring earlier = L"C:\\Фильтры Ивана\\Sharpen";
  registry_.setText(HKEY_CURRENT_USER, L"Software\\PxTest\\Фильтры Ивана",
                    L"Папка", earlier);
  auto named = todaysSwitches();
  named[0].second = L"HKCU\\Software\\PxTest\\Фильтры Ивана";
  named[1].second = L"Папка";
  named[2].second = L"C:\\Users\\Иван\\Filters";
  const NsisAnswer answer = session_.find(withScriptsOwn(switches(named)));
  ASSERT_GE(answer.stack.size(), 9u);
  EXPECT_EQ(answer.stack[0], L"ok") << pxhost::utf8FromUtf16(answer.stack[1]);
  EXPECT_EQ(answer.stack[1], earlier);
  EXPECT_EQ(answer.stack[4], L"Earlier installation");
  EXPECT_EQ(answer.stack[answer.stack.size() - 3], named[2].second);
  EXPECT_EQ(answer.stack[answer.stack.size() - 2], L"Default folder");
}

// VerifyInstalled is a switch as every Config parameter is: Photoshop CC
// 2018, whose key says its program is in C:\CC 2018\, where no Photoshop.exe
// is, is a line without it and none with /VerifyInstalled=yes.
TEST_F(NsisFind, VerifyInstalledDropsAnEditorWhoseProgramIsGone) {
  ASSERT_EQ(GetFileAttributesW(L"C:\\CC 2018\\Photoshop.exe"),
            INVALID_FILE_ATTRIBUTES);
  const std::wstring gone = L"C:\\CC 2018\\Plug-ins\\Sharpen";
  for (const bool verify : {false, true}) {
    SCOPED_TRACE(verify ? "verified" : "not verified");
    auto named = todaysSwitches();
    named.emplace_back(L"VerifyInstalled", verify ? L"yes" : L"no");
    const NsisAnswer answer = session_.find(withScriptsOwn(switches(named)));
    ASSERT_FALSE(answer.stack.empty());
    EXPECT_EQ(answer.stack[0], L"ok");
    EXPECT_EQ(std::count(answer.stack.begin(), answer.stack.end(), gone),
              verify ? 0 : 1);
  }
}

// Each allocation of the call failed in turn, alone and from that one on:
// every block given back, every key closed, no box (a silent installation
// would wait for a click), and the answer either the whole one or the
// error, with the script's own entries beneath it untouched.
TEST_F(NsisFind, EveryAllocationFailingGivesTheWholeAnswerOrTheError) {
  // The script's own entries may start with a slash too.
  std::vector<std::wstring> entries = switches(todaysSwitches());
  entries.insert(entries.end(), {L"/END", L"/Editors=GIMP", kScriptsOwn});
  // The thread's first entry makes what it keeps until it ends.
  session_.find(entries);
  const std::size_t blocksBefore = session_.heap.liveBlocks();
  session_.heap.resetCounters();
  const NsisAnswer baseline = session_.find(entries);
  const std::uint64_t attempts = session_.heap.attempts();
  ASSERT_GT(attempts, 10u);
  ASSERT_EQ(session_.heap.liveBlocks(), blocksBefore);

  for (const bool fromThere : {false, true}) {
    for (std::uint64_t n = 1; n <= attempts; ++n) {
      SCOPED_TRACE((fromThere ? "from allocation " : "allocation ") +
                   std::to_string(n));
      session_.boxes.clear();
      session_.heap.resetCounters();
      if (fromThere) {
        session_.heap.failFrom(n);
      } else {
        session_.heap.failOnly(n);
      }
      const NsisAnswer answer = session_.find(entries);
      session_.heap.failNone();
      EXPECT_EQ(session_.heap.liveBlocks(), blocksBefore) << "blocks left";
      EXPECT_EQ(session_.registry.openKeys(), 0u) << "keys left open";
      EXPECT_EQ(session_.heap.guardViolations(), 0u);
      EXPECT_TRUE(session_.boxes.boxes().empty()) << "a box";
      if (answer.stack == baseline.stack) continue;
      const std::vector<std::wstring> error = {L"error", L"std::bad_alloc",
                                               L"/Editors=GIMP", kScriptsOwn};
      EXPECT_EQ(answer.stack, error)
          << pxhost::utf8FromUtf16(answer.stack.front());
      EXPECT_TRUE(answer.errorFlag);
    }
  }
}

}  // namespace
