#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/allocation_hooks.h"
#include "host/hosted_plugin.h"
#include "host/reference_host.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_box.h"

namespace {

using pxhost::ReferenceHost;
using pxps::kEndEvent;
using pxps::kRunEvent;
using pxps::kStartEvent;

constexpr char kKey[] = "HKCU\\Software\\PxTest";
constexpr char kLabel[] = "InstallDir";
constexpr char kFirstDefault[] = "C:\\First";
constexpr char kSecondDefault[] = "C:\\Second";

// The shipped DLL with two hosts whose runs are told apart by their default
// directories (nothing else is registered, so the default wins), and its
// heap watched to see the proxy made and freed.
class EventLifecycle : public ::testing::Test {
 protected:
  EventLifecycle() { pxtest::configure(second, kKey, kLabel, kSecondDefault); }

  // Every event is answered 0, whatever happens inside.
  void send(std::uint32_t event, void* record = nullptr,
            std::uint32_t secondArgument = 0,
            std::uint32_t fourthArgument = 0) {
    EXPECT_EQ(
        session.plugin.sendEvent(event, record, secondArgument, fourthArgument),
        0u)
        << "event " << event;
  }
  void start(ReferenceHost& host) { send(kStartEvent, &host.record()); }

  // The run talked to host alone, with its context, and set its InstallPath.
  void expectRunServed(ReferenceHost& host, const char* defaultPath,
                       ReferenceHost& other) {
    EXPECT_FALSE(host.calls().empty());
    for (const auto& call : host.calls()) {
      EXPECT_EQ(call.context, host.context()) << call.message;
    }
    EXPECT_EQ(host.variable("InstallPath"), defaultPath);
    EXPECT_TRUE(other.calls().empty());
    EXPECT_EQ(other.variable("InstallPath"), std::nullopt);
  }

  // A run without a proxy reaches no host and sets nothing.
  void expectRunNotServed() { expectRunNotServed({&first(), &second}); }
  void expectRunNotServed(std::initializer_list<ReferenceHost*> hosts) {
    session.plugin.clearBoxes();
    send(kRunEvent);
    ASSERT_EQ(session.plugin.boxes().size(), 1u);
    EXPECT_EQ(session.plugin.boxes()[0].caption,
              "C++ Exception: DetectInstallDir");
    for (ReferenceHost* host : hosts) {
      EXPECT_TRUE(host->calls().empty());
      EXPECT_EQ(host->variable("InstallPath"), std::nullopt);
    }
    session.plugin.clearBoxes();
  }

  std::size_t proxiesAlive() const { return heap.liveBlocks() - baseline; }
  ReferenceHost& first() { return session.host; }
  const auto& boxes() const { return session.plugin.boxes(); }

  pxtest::RegistryTree registry;
  pxtest::PluginSession session{kKey, kLabel, kFirstDefault};
  ReferenceHost second;
  pxhost::AllocationHooks heap{session.plugin.module()};
  std::size_t baseline = heap.liveBlocks();
};

// The other codes must neither start (the second host would be asked), end
// (the next run would find no proxy), run (a host would be asked) nor
// allocate, whether a proxy is present or not.
TEST_F(EventLifecycle, OtherCodesDoNothing) {
  const std::uint32_t codes[] = {0, 2, 5, 0xFFFF, 0xFFFFFFFF};
  for (const bool started : {false, true}) {
    if (started) start(first());
    for (const std::uint32_t code : codes) {
      SCOPED_TRACE(testing::Message()
                   << "code " << code << ", started " << started);
      send(code, &second.record(), 1, 1);
      EXPECT_TRUE(boxes().empty());
      EXPECT_TRUE(first().calls().empty());
      EXPECT_TRUE(second.calls().empty());
      EXPECT_EQ(proxiesAlive(), started ? 1u : 0u);
    }
  }
  send(kRunEvent);
  expectRunServed(first(), kFirstDefault, second);
  send(kEndEvent);
  EXPECT_EQ(proxiesAlive(), 0u);
}

TEST_F(EventLifecycle, EndWithoutProxyDoesNothing) {
  send(kEndEvent);  // before any start
  EXPECT_TRUE(boxes().empty());
  start(first());
  send(kEndEvent);
  send(kEndEvent);  // a second end in a row
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(proxiesAlive(), 0u);
  expectRunNotServed();
}

TEST_F(EventLifecycle, StartAfterEndTalksOnlyToTheNewHost) {
  start(first());
  send(kRunEvent);
  send(kEndEvent);
  first().clearCalls();
  first().setVariable("InstallPath", "untouched");
  start(second);
  send(kRunEvent);
  EXPECT_TRUE(first().calls().empty());
  EXPECT_EQ(first().variable("InstallPath"), "untouched");
  EXPECT_EQ(second.variable("InstallPath"), kSecondDefault);
  for (const auto& call : second.calls()) {
    EXPECT_EQ(call.context, second.context()) << call.message;
  }
  send(kEndEvent);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EventLifecycle, StartWhileStartedReplacesAndFreesTheEarlierProxy) {
  start(first());
  EXPECT_EQ(proxiesAlive(), 1u);
  start(second);
  EXPECT_EQ(proxiesAlive(), 1u);
  send(kRunEvent);
  expectRunServed(second, kSecondDefault, first());
  send(kEndEvent);
  EXPECT_EQ(proxiesAlive(), 0u);
  EXPECT_TRUE(boxes().empty());
}

// The record is the host's and read during the start event only: what the
// host does with it afterwards does not reach the proxy.
TEST_F(EventLifecycle, StartRecordIsCopiedAtOnce) {
  start(first());
  const pxps::HostRecord handedOver = first().record();
  first().record().hostContext = 0;
  first().record().hostCallback = nullptr;
  send(kRunEvent);
  first().record() = handedOver;
  expectRunServed(first(), kFirstDefault, second);
  send(kEndEvent);
}

TEST_F(EventLifecycle, StartWithoutRecordMakesNoProxy) {
  send(kStartEvent, nullptr);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(proxiesAlive(), 0u);
  expectRunNotServed();
}

TEST_F(EventLifecycle, EveryRunEventRunsTheDetection) {
  start(first());
  for (int i = 0; i < 3; ++i) send(kRunEvent);
  int writes = 0;
  for (const auto& call : first().calls()) {
    writes += call.message == "CM_SETVARIABLE";
  }
  EXPECT_EQ(writes, 3);
  // A run that ends in a box (no configuration at all) still answers 0.
  ReferenceHost unconfigured;
  start(unconfigured);
  send(kRunEvent);
  EXPECT_EQ(boxes().size(), 1u);
  send(kEndEvent);
}

TEST_F(EventLifecycle, SecondAndFourthArgumentsChangeNothing) {
  const struct {
    std::uint32_t second, fourth;
  } cases[] = {{0, 0}, {1, 3}, {4, 1}, {0xFFFFFFFF, 0xFFFFFFFF}};
  std::vector<std::string> reference;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << ", " << c.fourth);
    first().clearCalls();
    send(kStartEvent, &first().record(), c.second, c.fourth);
    send(kRunEvent, nullptr, c.second, c.fourth);
    send(kEndEvent, nullptr, c.second, c.fourth);
    std::vector<std::string> calls;
    for (const auto& call : first().calls()) {
      calls.push_back(call.message + " " + call.dataText + " " +
                      call.extraText);
    }
    if (reference.empty()) reference = calls;
    EXPECT_EQ(calls, reference);
    EXPECT_EQ(first().variable("InstallPath"), kFirstDefault);
    EXPECT_EQ(proxiesAlive(), 0u);
  }
  EXPECT_FALSE(reference.empty());
  EXPECT_TRUE(boxes().empty());
}

// Out of memory while the proxy is made: one box, and the proxy in force
// before stays in force. Failing every allocation also fails the one for the
// exception itself, which the runtime then serves from its emergency pool.
TEST_F(EventLifecycle, AllocationFailureAtStartKeepsTheEarlierProxy) {
  const std::string outOfMemory = std::bad_alloc().what();
  baseline = heap.liveBlocks();
  for (const bool earlier : {false, true}) {
    for (const bool everyAllocation : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "earlier proxy " << earlier << ", every allocation fails "
                   << everyAllocation);
      ReferenceHost earlierHost, laterHost;
      pxtest::configure(earlierHost, kKey, kLabel, kFirstDefault);
      pxtest::configure(laterHost, kKey, kLabel, kSecondDefault);
      if (earlier) start(earlierHost);
      heap.resetCounters();
      everyAllocation ? heap.failFrom(1) : heap.failOnly(1);
      start(laterHost);
      heap.failNone();
      EXPECT_GE(heap.failures(), 1u);
      pxtest::expectOneBox(boxes(), "C++ Exception: EventsHandler",
                           outOfMemory);
      session.plugin.clearBoxes();
      EXPECT_EQ(proxiesAlive(), earlier ? 1u : 0u);
      if (earlier) {
        send(kRunEvent);
        expectRunServed(earlierHost, kFirstDefault, laterHost);
        EXPECT_TRUE(boxes().empty());
      } else {
        expectRunNotServed({&earlierHost, &laterHost});
      }
      send(kEndEvent);
      EXPECT_EQ(proxiesAlive(), 0u);
    }
  }
}

}  // namespace
