// The host's message function may do what it likes before it answers, and
// an installer may deliver its next event from there as from inside a box:
// an end, or a start that brings another host. The run that made the call
// must then go quiet as after a box: no further host call to either host,
// no box, nothing left allocated, and no use of the freed proxy (the heap
// poisons freed blocks). Every host call of a run is tried in turn.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/watched_plugin.h"

namespace {

constexpr char kKey[] = "HKCU\\Software\\PxTest\\No Such Product";
constexpr char kLabel[] = "InstallDir";
constexpr char kDefault[] = "C:\\Plug-ins by default";

enum class Nested { kEnd, kStart };

class EventsInHostCalls : public ::testing::TestWithParam<Nested> {
 protected:
  void SetUp() override {
    watched_.heap.poisonFreedBlocks();
    pxhost::ReferenceHost host;
    pxtest::configure(host, kKey, kLabel, kDefault);
    watched_.plugin.start(host);
    watched_.plugin.run();
    watched_.plugin.end();
    callsOfARun_ = host.calls().size();
  }

  pxtest::WatchedPlugin watched_;
  std::size_t callsOfARun_ = 0;
};

TEST_P(EventsInHostCalls, TheRunMakesNoFurtherCall) {
  ASSERT_GT(callsOfARun_, 0u);
  pxhost::HostedPlugin& plugin = watched_.plugin;
  for (std::size_t call = 0; call < callsOfARun_; ++call) {
    SCOPED_TRACE("nested in host call " + std::to_string(call + 1));
    const std::size_t blocksBefore = watched_.heap.liveBlocks();
    pxhost::ReferenceHost first, second;
    pxtest::configure(first, kKey, kLabel, kDefault);
    pxtest::configure(second, kKey, kLabel, kDefault);
    std::size_t calls = 0;
    bool lastWasTheWrite = false;
    first.setOverride([&](const char* message, void*, void*) {
      lastWasTheWrite = std::strcmp(message, pxps::kSetVariableMessage) == 0;
      if (calls++ == call) {
        GetParam() == Nested::kEnd ? plugin.end() : plugin.start(second);
      }
      return std::optional<std::uint32_t>();
    });
    plugin.start(first);
    EXPECT_EQ(plugin.run(), 0u);
    EXPECT_EQ(first.calls().size(), call + 1) << "calls after the nested event";
    EXPECT_TRUE(second.calls().empty());
    EXPECT_EQ(first.variable("InstallPath").has_value(), lastWasTheWrite);
    EXPECT_TRUE(plugin.boxes().empty());

    // The connection then current serves the next run in full.
    plugin.run();
    if (GetParam() == Nested::kStart) {
      EXPECT_EQ(second.calls().size(), callsOfARun_);
      EXPECT_TRUE(second.variable("InstallPath"));
      EXPECT_TRUE(plugin.boxes().empty());
    } else {
      EXPECT_EQ(plugin.boxes().size(), 1u) << "not started";
    }
    plugin.end();
    plugin.clearBoxes();
    EXPECT_EQ(watched_.heap.liveBlocks(), blocksBefore);
    EXPECT_EQ(watched_.heap.doubleFrees(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(EndOrStart, EventsInHostCalls,
                         ::testing::Values(Nested::kEnd, Nested::kStart),
                         [](const auto& info) {
                           return info.param == Nested::kEnd ? "End" : "Start";
                         });

}  // namespace
