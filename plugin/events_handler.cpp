#include <memory>

#include "base/failure_guard.h"
#include "detect/detect_install_dir.h"
#include "plugin/exports.h"

namespace pxps {
namespace {

// The current host proxy: set by the start event, cleared by the end event.
// Null when no start event is in force. Only the events here read it; a run
// is handed the one current when it begins.
PelorinEngine* engineProxy = nullptr;

// A proxy that is no longer current goes once no run uses it. One that the
// host ended or replaced from inside a box of a run still in progress stays
// until the last such run returns, so that none is left with a dangling
// one; those runs are called off.
void retire(PelorinEngine* proxy) {
  if (proxy && !CallOffScope::callOffWorkUsing(proxy)) delete proxy;
}

// The new proxy is made first: should that fail, the earlier one stays.
void startEngine(const void* hostRecord) {
  if (!hostRecord) return;  // the host always sends one; without it, no proxy
  auto fresh = std::make_unique<PelorinEngine>(
      static_cast<const HostRecord*>(hostRecord));
  PelorinEngine* const earlier = engineProxy;
  engineProxy = fresh.release();
  retire(earlier);
}

void endEngine() {
  PelorinEngine* const ended = engineProxy;
  engineProxy = nullptr;
  retire(ended);
}

}  // namespace
}  // namespace pxps

extern "C" std::uint32_t WINAPI EventsHandler(std::uint32_t event,
                                              std::uint32_t /*unused1*/,
                                              void* hostRecord,
                                              std::uint32_t /*unused2*/) {
  using namespace pxps;
  // A run uses the proxy current when it begins, to its end.
  PelorinEngine* const used = event == kRunEvent ? engineProxy : nullptr;
  runEntryGuarded("C++ Exception: EventsHandler", used, [=] {
    switch (event) {
      case kStartEvent:
        startEngine(hostRecord);
        break;
      case kEndEvent:
        endEngine();
        break;
      case kRunEvent:
        DetectInstallDir(used);
        break;
      default:
        break;
    }
  });
  if (used != engineProxy) retire(used);
  return 0;
}
