// The host contract allows GetPluginInfo on any thread at any time, also
// while another thread drives the events: the information request shares
// nothing with the cycles, which must run on undisturbed, and whatever the
// requests' threads leave behind as they end must not disturb them either.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/plugin_session.h"

namespace {

TEST(OverlappingCalls, InformationRequestsOnOtherThreadsLeaveCyclesWhole) {
  constexpr int kRequestThreads = 4;
  constexpr int kCycles = 10000;
  pxtest::PluginSession session("HKCU\\Software\\PxTest\\No Such Product",
                                "InstallDir", "C:\\Plug-ins by default");
  const auto getPluginInfo =
      reinterpret_cast<pxps::GetPluginInfoFunction>(reinterpret_cast<void*>(
          GetProcAddress(session.plugin.module(), "GetPluginInfo")));
  ASSERT_NE(getPluginInfo, nullptr);
  session.startRunEnd();
  const std::optional<std::string> served = session.installPath();
  ASSERT_TRUE(served);
  const std::size_t callsOfACycle = session.host.calls().size();

  std::atomic<bool> stop{false};
  std::atomic<unsigned> requests{0}, unfilled{0};
  const auto request = [&] {
    pxps::PluginInfo info{};
    info.hostVersion = pxhost::kHostVersion;
    getPluginInfo(&info);
    if (info.eventsHandler != session.plugin.info().eventsHandler) ++unfilled;
    ++requests;
  };
  const auto requestTillStopped = [&] {
    while (!stop.load()) request();
  };
  const auto cycles = [&](int count) {
    for (int cycle = 0; cycle < count && !HasFailure(); ++cycle) {
      session.host.clearCalls();
      session.host.setVariable("InstallPath", "");
      session.startRunEnd();
      ASSERT_EQ(session.installPath(), served) << "cycle " << cycle;
      ASSERT_EQ(session.host.calls().size(), callsOfACycle)
          << "cycle " << cycle;
    }
  };

  std::vector<std::thread> requesters;
  for (int t = 0; t < kRequestThreads; ++t)
    requesters.emplace_back(requestTillStopped);
  cycles(kCycles);
  stop = true;
  for (std::thread& requester : requesters) requester.join();
  // Threads that asked and ended, with no cycle running meanwhile.
  requesters.clear();
  for (int t = 0; t < kRequestThreads; ++t) requesters.emplace_back(request);
  for (std::thread& requester : requesters) requester.join();
  cycles(10);

  EXPECT_EQ(unfilled.load(), 0u);
  EXPECT_TRUE(session.plugin.boxes().empty());
  std::printf("%d cycles beside %u information requests on %d threads\n",
              kCycles, requests.load(), kRequestThreads);
}

}  // namespace
