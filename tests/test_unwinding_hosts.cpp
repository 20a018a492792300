// A host may leave its own message function without returning: longjmp
// here (a structured exception in structured_exception_host.c). The
// plug-in's frames in between are skipped, their destructors never run;
// the module must keep nothing in them that a later event relies on. The
// abandoned run may leak its own blocks, nothing more: every cycle after it
// is served as before.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstddef>
#include <optional>
#include <string>

#include "tests/fixtures/plugin_session.h"

namespace {

// The message function of the host that jumps: it passes each call on to
// the reference host's, except the one it leaves by longjmp.
std::jmp_buf escape;
pxps::HostCallback answeringFunction = nullptr;
std::size_t callsBeforeJump = 0;

std::uint32_t WINAPI jumpingMessageFunction(std::uint32_t context,
                                            const char* message, void* data,
                                            void* extra, std::uint32_t last) {
  if (callsBeforeJump-- == 0) std::longjmp(escape, 1);
  return answeringFunction(context, message, data, extra, last);
}

// A host goes on with its own work after the jump, over the stack the
// skipped frames held, and calls the plug-in again from further down.
template <class Calls>
void afterOwnWork(Calls&& calls) {
  volatile unsigned char work[64 * 1024];
  for (std::size_t at = 0; at < sizeof work; ++at) work[at] = 0xCC;
  calls();
}

// Whether the run was left by the jump; the jump lands here, so this frame
// is live when it comes.
bool runLeftByJump(pxhost::HostedPlugin& plugin) {
  if (setjmp(escape) != 0) return true;
  plugin.run();
  return false;
}

TEST(UnwindingHosts, ARunLeftByLongjmpAtEachHostCallLeavesCyclesWhole) {
  pxtest::PluginSession session("HKCU\\Software\\PxTest\\No Such Product",
                                "InstallDir", "C:\\Plug-ins by default");
  session.startRunEnd();
  const std::optional<std::string> served = session.installPath();
  ASSERT_TRUE(served);
  const std::size_t callsOfARun = session.host.calls().size();
  answeringFunction = session.host.record().hostCallback;
  pxps::HostRecord jumping = session.host.record();
  jumping.hostCallback = &jumpingMessageFunction;

  for (std::size_t call = 0; call < callsOfARun; ++call) {
    SCOPED_TRACE("left at host call " + std::to_string(call + 1));
    session.plugin.sendEvent(pxps::kStartEvent, &jumping);
    callsBeforeJump = call;
    EXPECT_TRUE(runLeftByJump(session.plugin));
    afterOwnWork([&] {
      session.plugin.end();
      for (int cycle = 0; cycle < 2; ++cycle) {
        session.host.clearCalls();
        session.host.setVariable("InstallPath", "");
        session.startRunEnd();
        EXPECT_EQ(session.installPath(), served);
        EXPECT_EQ(session.host.calls().size(), callsOfARun);
      }
    });
  }
  EXPECT_TRUE(session.plugin.boxes().empty());
}

}  // namespace
