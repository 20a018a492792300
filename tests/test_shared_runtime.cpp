// A host built with MinGW's shared runtime holds libgcc_s_dw2-1.dll before
// it loads the plug-in, and so does a host that loaded any DLL built so.
// The plug-in's start-up code then registers its frame tables with that
// DLL, not with the plug-in's own unwinder: the plug-in must still catch
// its own raises. Every path that shows a box, in such a process; the
// build puts the DLL beside this program.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "detect/configuration.h"
#include "tests/fixtures/event_cycle.h"
#include "tests/fixtures/rich_registry.h"
#include "tests/support/expect_box.h"

namespace {

using pxhost::CapturedBox;
using pxtest::CycleRecord;
using pxtest::Step;

constexpr char kSharedRuntime[] = "libgcc_s_dw2-1.dll";
constexpr char kRunCaption[] = "C++ Exception: DetectInstallDir";
constexpr char kOutOfMemory[] = "std::bad_alloc";

class SharedRuntime : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLibraryA(kSharedRuntime); }

  void SetUp() override {
    ASSERT_NE(GetModuleHandleA(kSharedRuntime), nullptr)
        << kSharedRuntime << " is not beside the test program";
    pxtest::addEditors(registry_);
    pxtest::addPreviousInstall(registry_);
    watched_ = std::make_unique<pxtest::WatchedPlugin>();
  }

  CycleRecord cycle(const std::vector<Step>& steps,
                    void (*configure)(pxhost::ReferenceHost&),
                    const pxhost::ReferenceHost::Override& misbehave = nullptr,
                    std::optional<Step> nested = std::nullopt) {
    return pxtest::runCycle(*watched_, steps, configure, misbehave, nested);
  }

  pxtest::RegistryTree registry_;
  std::unique_ptr<pxtest::WatchedPlugin> watched_;  // after the runtime
};

const std::vector<Step> kCycle = {Step::kStart, Step::kRun, Step::kEnd};

// The host answers the size query for DefaultPath with a size no buffer
// can have.
std::optional<std::uint32_t> answerTooLarge(const char* message, void* data,
                                            void* extra) {
  if (std::strcmp(message, pxps::kGetParameterMessage) != 0 || extra ||
      std::strcmp(static_cast<const pxps::ParamQuery*>(data)->name,
                  "DefaultPath") != 0) {
    return std::nullopt;
  }
  return 0xFFFFFFFF;
}

bool isNotStartedBox(const CapturedBox& box) {
  return box.caption == kRunCaption &&
         box.text.find("not started") != std::string::npos;
}

TEST_F(SharedRuntime, AFaultyConfigurationIsShownInItsBox) {
  const CycleRecord record = cycle(kCycle, pxtest::configureFaultily);
  pxtest::expectOneBox(record.boxes, pxps::kConfigurationBoxCaption,
                       pxps::kConfigurationBoxText);
}

TEST_F(SharedRuntime, ARunBeforeStartIsReported) {
  const CycleRecord record =
      cycle({Step::kRun}, pxtest::configureForRichRegistry);
  ASSERT_EQ(record.boxes.size(), 1u);
  EXPECT_TRUE(isNotStartedBox(record.boxes[0])) << record.boxes[0].text;
}

TEST_F(SharedRuntime, AHostSizeAnswerTooLargeIsReported) {
  const CycleRecord record =
      cycle(kCycle, pxtest::configureForRichRegistry, answerTooLarge);
  pxtest::expectOneBox(record.boxes, kRunCaption, kOutOfMemory);
  EXPECT_TRUE(record.writes.empty());
  EXPECT_EQ(record.blocksLeft, 0u);
}

// The end event delivered inside the run's box calls the run off, which
// leaves by a raise of its own.
TEST_F(SharedRuntime, ARunCalledOffInsideItsBoxGoesQuiet) {
  const CycleRecord record = cycle(kCycle, pxtest::configureForRichRegistry,
                                   answerTooLarge, Step::kEnd);
  ASSERT_TRUE(record.nested.delivered);
  EXPECT_EQ(record.nested.caption, kRunCaption);
  EXPECT_EQ(record.nested.callsAfter, 0u);
  EXPECT_EQ(record.nested.boxesAfter, 0u);
  EXPECT_EQ(record.boxes.size(), 1u);
  EXPECT_EQ(record.blocksLeft, 0u);
}

// Today's search for a 32-bit plug-in: on a 32-bit Windows, the one that
// finds today's editors.
void configureForTodaysEditorsX86(pxhost::ReferenceHost& host) {
  pxtest::configureForTodaysEditors(host);
  host.setParameter("Config", "PluginArchitecture", "x86");
}

// Every allocation of a cycle failed in turn, for the classic search and
// today's: every routine's box, the discovery sections' among them.
TEST_F(SharedRuntime, EveryAllocationFailedInTurnIsReportedInABox) {
  pxtest::addTodaysEditors(registry_);
  std::set<std::string> captions;
  for (const auto configure :
       {pxtest::configureForRichRegistry, pxtest::configureForTodaysEditors,
        configureForTodaysEditorsX86}) {
    const CycleRecord clean = cycle(kCycle, configure);
    ASSERT_TRUE(clean.boxes.empty());
    for (std::uint64_t n = 1; n <= clean.allocations && !HasFailure(); ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
      watched_->heap.failOnly(n);
      const CycleRecord failed = cycle(kCycle, configure);
      watched_->heap.failNone();
      EXPECT_EQ(failed.blocksLeft, 0u);
      for (const CapturedBox& box : failed.boxes) {
        // A start that failed leaves the run without a connection.
        if (isNotStartedBox(box)) continue;
        EXPECT_EQ(box.text, kOutOfMemory) << box.caption;
        captions.insert(box.caption);
      }
    }
  }
  EXPECT_EQ(captions, (std::set<std::string>{
                          "C++ Exception: EventsHandler",
                          kRunCaption,
                          "C++ Exception: GetPhotoshopDirectories",
                          "C++ Exception: GetPhotoshopElementsDirectories",
                          "C++ Exception: GetPSPDirectories",
                          "C++ Exception: Photoshop Section",
                          "C++ Exception: Photoshop Elements Section",
                          "C++ Exception: Jasc Section",
                          "C++ Exception: Corel Section",
                      }));
}

}  // namespace
