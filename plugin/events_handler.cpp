#include "plugin/events_handler.h"

#include <memory>

#include "base/call_off.h"
#include "base/failure_guard.h"
#include "detect/detect_install_dir.h"
#include "plugin/exports.h"

namespace pxps {
namespace {

// The current host proxy: set by the start event, cleared by the end event.
// Null when no start event is in force. Only the events here read it.
PelorinEngine* engineProxy = nullptr;

// A record without a message function makes no proxy, as a missing record
// does: the proxy could only call address 0. The new proxy is made before
// the earlier one goes: should that fail, the earlier one stays current.
void startEngine(const void* hostRecord) {
  const auto* record = static_cast<const HostRecord*>(hostRecord);
  if (!record || !record->hostCallback) return;
  auto fresh = std::make_unique<PelorinEngine>(record);
  delete engineProxy;
  engineProxy = fresh.release();
  changeCurrentConnection();
}

// A run works through its own copy of the proxy current when it begins, so
// an end or a start from inside one of its boxes or host calls may free
// the proxy at once: the run is called off and touches its copy no more.
void runDetection() {
  if (!engineProxy) return DetectInstallDir(nullptr);
  PelorinEngine connection = *engineProxy;
  DetectInstallDir(&connection);
}

}  // namespace

void releaseCurrentProxy() noexcept {
  delete engineProxy;
  engineProxy = nullptr;
}

}  // namespace pxps

extern "C" std::uint32_t WINAPI EventsHandler(std::uint32_t event,
                                              std::uint32_t /*unused1*/,
                                              void* hostRecord,
                                              std::uint32_t /*unused2*/) {
  using namespace pxps;
  runEntryGuarded("C++ Exception: EventsHandler", [event, hostRecord] {
    switch (event) {
      case kStartEvent:
        startEngine(hostRecord);
        break;
      case kEndEvent:
        releaseCurrentProxy();
        changeCurrentConnection();
        break;
      case kRunEvent:
        runDetection();
        break;
      default:
        break;
    }
  });
  return 0;
}
