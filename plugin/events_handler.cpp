#include <memory>

#include "base/failure_guard.h"
#include "detect/detect_install_dir.h"
#include "plugin/engine_proxy.h"
#include "plugin/exports.h"

namespace pxps {

PelorinEngine* engineProxy = nullptr;

namespace {

// The new proxy is made first: should that fail, the earlier one stays.
void startEngine(const void* hostRecord) {
  if (!hostRecord) return;  // the host always sends one; without it, no proxy
  auto fresh = std::make_unique<PelorinEngine>(
      static_cast<const HostRecord*>(hostRecord));
  delete engineProxy;
  engineProxy = fresh.release();
}

void endEngine() {
  delete engineProxy;
  engineProxy = nullptr;
}

}  // namespace
}  // namespace pxps

extern "C" std::uint32_t WINAPI EventsHandler(std::uint32_t event,
                                              std::uint32_t /*unused1*/,
                                              void* hostRecord,
                                              std::uint32_t /*unused2*/) {
  using namespace pxps;
  runGuarded("C++ Exception: EventsHandler", [event, hostRecord] {
    switch (event) {
      case kStartEvent:
        startEngine(hostRecord);
        break;
      case kEndEvent:
        endEngine();
        break;
      case kRunEvent:
        DetectInstallDir();
        break;
      default:
        break;
    }
  });
  return 0;
}
