#include <gtest/gtest.h>
#include <windows.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/allocation_hooks.h"
#include "host/registry_hooks.h"
#include "host/registry_view.h"
#include "tests/fixtures/decimal_comma_locale.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_box.h"
#include "tests/support/expect_discovery.h"

namespace {

using pxhost::CapturedBox;
using pxhost::RegistryCall;
using pxhost::RegistryFunction;
using pxtest::kProductSuffix;
using pxtest::RegistryTree;
using pxtest::RegistryView;

const std::string kDefaultPath = "C:\\Default";
const std::string kPhotoshopKey = "HKLM\\Software\\Adobe\\Photoshop";
const std::string kJascKey = "HKCU\\Software\\JASC";

// The shipped DLL in the reference host (no previous installation), its
// heap and registry watched through its own imports.
struct WatchedSession : pxtest::ObservedSession {
  WatchedSession()
      : ObservedSession("HKCU\\Software\\PxTest", "InstallDir", kDefaultPath) {}
  pxhost::AllocationHooks heap{plugin.module()};
};

bool isCall(const RegistryCall& call, RegistryFunction function,
            const std::string& keyPath, const std::string& argument) {
  return call.function == function && call.keyPath == keyPath &&
         call.argument == argument;
}

TEST(ShippedDiscovery, GivesEveryBufferInFullAndClosesEveryKey) {
  RegistryTree registry;
  registry.addPhotoshop("7", "C:\\PS7");
  registry.addPhotoshop("7.5 " + std::string(200, 'x'), "C:\\PS75");
  registry.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7");
  registry.addPaintShopPro("Paint Shop Pro 7.6 " + std::string(200, 'x'),
                           "C:\\PSP76");
  WatchedSession watched;
  watched.startRunEnd();

  EXPECT_EQ(watched.installPath(), "C:\\PSP76" + kProductSuffix);
  EXPECT_TRUE(watched.plugin.boxes().empty());
  EXPECT_EQ(watched.registry.openKeys(), 0u);
  std::size_t sized = 0;
  for (const RegistryCall& call : watched.registry.calls()) {
    if (call.function == RegistryFunction::kOpenKey) {
      EXPECT_EQ(call.access, static_cast<REGSAM>(KEY_READ)) << call.argument;
    } else if (call.function != RegistryFunction::kCloseKey) {
      EXPECT_EQ(call.sizeGiven, call.function == RegistryFunction::kEnumKey
                                    ? pxtest::kModuleBufferSize
                                    : pxtest::kModuleBufferBytes)
          << call.keyPath << " " << call.argument;
      ++sized;
    }
  }
  EXPECT_GE(sized, 10u);  // six enumerations, four value queries at least
}

// 21 candidates: past the length up to which the general sort keeps equal
// records in the order of appending.
TEST(ShippedDiscovery, AmongEqualCandidatesTheOneAppendedLastWins) {
  RegistryTree registry;
  std::map<std::string, std::string> pathOf;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "8." + std::string(i, '0');  // all read as 8
    pathOf[name] = "C:\\PS8\\copy " + std::to_string(i);
    registry.addPhotoshop(name, pathOf[name]);
  }
  WatchedSession watched;
  watched.startRunEnd();

  std::string lastEnumerated;
  for (const RegistryCall& call : watched.registry.calls()) {
    if (call.function == RegistryFunction::kEnumKey &&
        call.keyPath == kPhotoshopKey && call.result == ERROR_SUCCESS) {
      lastEnumerated = call.data;
    }
  }
  ASSERT_EQ(pathOf.count(lastEnumerated), 1u);
  EXPECT_EQ(watched.installPath(), pathOf[lastEnumerated] + kProductSuffix);
}

// The host and the DLL share msvcrt and so its locale.
TEST(ShippedDiscovery, ReadsVersionsAlikeUnderADecimalCommaLocale) {
  RegistryTree registry;
  registry.addPhotoshop("7.5", "C:\\PS75");
  registry.addPaintShopPro("Paint Shop Pro 7.6", "C:\\PSP76");
  const pxtest::DecimalCommaLocale locale;
  ASSERT_TRUE(locale.active()) << "no locale with a decimal comma";
  pxtest::PluginSession session("HKCU\\Software\\PxTest", "InstallDir",
                                kDefaultPath);
  session.startRunEnd();
  // Read up to the full stop only, both would be 7 and Photoshop would win.
  EXPECT_EQ(session.installPath(), "C:\\PSP76" + kProductSuffix);
  EXPECT_TRUE(locale.active());
}

// On 64-bit Windows a 64-bit editor's or product's machine keys are out of
// the 32-bit module's sight, and a 32-bit one's are found; a 32-bit Windows
// has one view, where both are found.
TEST(ShippedDiscovery, ReadsTheMachineKeysInTheThirtyTwoBitView) {
  const bool windows64 = pxhost::runsOn64BitWindows();
  // The second registration of this program must run where it says.
  if (const char* bits = std::getenv("PXPS_WINDOWS_BITS")) {
    ASSERT_EQ(windows64, std::string(bits) == "64");
  }
  const std::string photoshop7 = "C:\\PS7" + kProductSuffix;
  const std::string photoshop9 = "C:\\PS9" + kProductSuffix;
  const struct {
    const char* label;
    std::function<void(RegistryTree&)> build;
    std::string on64BitWindows;
    std::string on32BitWindows;
  } cases[] = {
      {"Photoshop in the 32-bit view",
       [](RegistryTree& r) { r.addPhotoshop("9.0", "C:\\PS9"); }, photoshop9,
       photoshop9},
      {"Photoshop in the 64-bit view",
       [](RegistryTree& r) {
         r.addPhotoshop("9.0", "C:\\PS9", RegistryView::k64Bit);
       },
       kDefaultPath, photoshop9},
      {"an older one in the 32-bit view, a newer one in the 64-bit view",
       [](RegistryTree& r) {
         r.addPhotoshop("7.0", "C:\\PS7", RegistryView::k32Bit);
         r.addPhotoshop("9.0", "C:\\PS9", RegistryView::k64Bit);
       },
       photoshop7, photoshop9},
      {"an earlier installation in the 32-bit view",
       [](RegistryTree& r) {
         r.setString(HKEY_LOCAL_MACHINE, "Software\\PxTest", "InstallDir",
                     "D:\\Earlier");
       },
       "D:\\Earlier", "D:\\Earlier"},
      {"an earlier installation in the 64-bit view",
       [](RegistryTree& r) {
         r.setString(HKEY_LOCAL_MACHINE, "Software\\PxTest", "InstallDir",
                     "D:\\Earlier", RegistryView::k64Bit);
       },
       kDefaultPath, "D:\\Earlier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RegistryTree registry;
    c.build(registry);
    pxtest::PluginSession session("HKLM\\Software\\PxTest", "InstallDir",
                                  kDefaultPath);
    session.startRunEnd();
    EXPECT_TRUE(session.plugin.boxes().empty());
    EXPECT_EQ(session.installPath(),
              windows64 ? c.on64BitWindows : c.on32BitWindows);
  }
}

using CallTest = std::function<bool(const RegistryCall&)>;

struct FailedRun {
  std::vector<CapturedBox> boxes;
  std::optional<std::string> installPath;
  std::size_t keysLeftOpen = 0;
  std::uint64_t failures = 0;
  std::uint64_t attemptsInWindow = 0;
};

// One run that fails the nth allocation made after the registry call `from`
// (none when nth is 0), and counts the allocations from `from` to `to`.
FailedRun runFailingAfter(const CallTest& from, const CallTest& to,
                          std::uint64_t nth) {
  WatchedSession watched;
  std::optional<std::uint64_t> fromAt, toAt;
  watched.registry.setInjector(
      [&](const RegistryCall& call) -> std::optional<LONG> {
        if (!fromAt && from(call)) {
          fromAt = watched.heap.attempts();
          if (nth != 0) watched.heap.failOnly(*fromAt + nth);
        } else if (fromAt && !toAt && to(call)) {
          toAt = watched.heap.attempts();
        }
        return std::nullopt;
      });
  watched.startRunEnd();
  FailedRun run;
  run.boxes = watched.plugin.boxes();
  run.installPath = watched.installPath();
  run.keysLeftOpen = watched.registry.openKeys();
  run.failures = watched.heap.failures();
  if (fromAt && toAt) run.attemptsInWindow = *toAt - *fromAt;
  return run;
}

void expectOneOutOfMemoryBox(const FailedRun& run, const std::string& caption) {
  pxtest::expectOneBox(run.boxes, caption, std::bad_alloc().what());
}

// Each allocation made while the third candidate is built and appended, failed
// in turn: the first two are kept, the enumeration is not resumed.
TEST(ShippedDiscovery, AFailureWhileTheThirdPhotoshopCandidateIsAppended) {
  RegistryTree registry;
  registry.addPhotoshop("6.0", "C:\\PS6\\Plug-Ins");
  registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
  registry.addPhotoshop("9.0", "C:\\PS9\\Plug-Ins");
  registry.addPhotoshop("9.5", "C:\\PS95\\Plug-Ins");
  const CallTest thirdQuery = [](const RegistryCall& call) {
    return isCall(call, RegistryFunction::kQueryValue, kPhotoshopKey + "\\9.0",
                  "PluginPath");
  };
  const CallTest nextEnumeration = [](const RegistryCall& call) {
    return isCall(call, RegistryFunction::kEnumKey, kPhotoshopKey, "3");
  };

  const FailedRun clean = runFailingAfter(thirdQuery, nextEnumeration, 0);
  ASSERT_EQ(clean.installPath, "C:\\PS95\\Plug-Ins" + kProductSuffix);
  ASSERT_TRUE(clean.boxes.empty());
  ASSERT_GT(clean.attemptsInWindow, 0u);

  for (std::uint64_t nth = 1; nth <= clean.attemptsInWindow; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " of " +
                 std::to_string(clean.attemptsInWindow));
    const FailedRun run = runFailingAfter(thirdQuery, nextEnumeration, nth);
    EXPECT_EQ(run.failures, 1u);
    expectOneOutOfMemoryBox(run, "C++ Exception: GetPhotoshopDirectories");
    EXPECT_EQ(run.installPath, "C:\\PS8\\Plug-Ins" + kProductSuffix);
    EXPECT_EQ(run.keysLeftOpen, 0u);
  }
}

// Each allocation made while the first version key is handled, failed in
// turn. Keeping its name belongs to the outer level, which gives up; the
// rest is its own section, after which the second key is still read.
TEST(ShippedDiscovery, AFailureInTheFirstOfTwoPaintShopProVersions) {
  RegistryTree registry;
  registry.addPaintShopPro("Paint Shop Pro 10", "C:\\PSP10\\Filters");
  registry.addPaintShopPro("Paint Shop Pro 8", "C:\\PSP8\\Filters");
  const CallTest firstEnumeration = [](const RegistryCall& call) {
    return isCall(call, RegistryFunction::kEnumKey, kJascKey, "0");
  };
  const CallTest secondEnumeration = [](const RegistryCall& call) {
    return isCall(call, RegistryFunction::kEnumKey, kJascKey, "1");
  };

  const FailedRun clean =
      runFailingAfter(firstEnumeration, secondEnumeration, 0);
  ASSERT_EQ(clean.installPath, "C:\\PSP10\\Filters" + kProductSuffix);
  ASSERT_TRUE(clean.boxes.empty());

  int sectionFailures = 0;
  int outerFailures = 0;
  for (std::uint64_t nth = 1; nth <= clean.attemptsInWindow; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " of " +
                 std::to_string(clean.attemptsInWindow));
    const FailedRun run =
        runFailingAfter(firstEnumeration, secondEnumeration, nth);
    EXPECT_EQ(run.failures, 1u);
    EXPECT_EQ(run.keysLeftOpen, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    if (run.boxes[0].caption == "C++ Exception: Jasc Section") {
      ++sectionFailures;
      expectOneOutOfMemoryBox(run, "C++ Exception: Jasc Section");
      EXPECT_EQ(run.installPath, "C:\\PSP8\\Filters" + kProductSuffix);
    } else {
      ++outerFailures;
      EXPECT_EQ(sectionFailures, 0) << "the name is kept before the section";
      expectOneOutOfMemoryBox(run, "C++ Exception: GetPSPDirectories");
      EXPECT_EQ(run.installPath, kDefaultPath);
    }
  }
  EXPECT_GT(sectionFailures, 0);
  EXPECT_GT(outerFailures, 0);
}

}  // namespace
