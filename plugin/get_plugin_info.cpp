#include <cstring>

#include "base/failure_guard.h"
#include "plugin/exports.h"
#include "plugin/module_identity.h"

namespace pxps {
namespace {

// The revision of the host's plug-in interface that the module is written
// for, a fixed word of the host's contract (3.3.0 in the byte form of
// pluginVersion). It is not the module's own version and does not follow
// it; what the host makes of it is the host's.
constexpr std::uint32_t kVersionWord = 0x30300;

// The module's own version, major.minor.patch, one byte each for the minor
// and patch numbers.
static_assert(PXPS_VERSION_MINOR < 256 && PXPS_VERSION_PATCH < 256,
              "the version does not fit the record's version word");
constexpr std::uint32_t kPluginVersion =
    (PXPS_VERSION_MAJOR << 16) | (PXPS_VERSION_MINOR << 8) | PXPS_VERSION_PATCH;

// The text and one NUL; the field's bytes after it stay as the host left
// them.
template <std::size_t Width, std::size_t Length>
void copyText(char (&field)[Width], const char (&text)[Length]) noexcept {
  static_assert(Length <= Width, "text does not fit its field");
  std::memcpy(field, text, Length);
}

}  // namespace
}  // namespace pxps

// Often the host's first call on a thread, which makes the thread's
// exception state as every entry does, for the events that follow on it.
// Filling the record needs neither that state nor memory and raises nothing
// (every text is checked to fit as the module is built), so it runs
// outside the failure guard: the record is filled even on a thread whose
// first allocation fails, and no box says that something failed.
extern "C" void WINAPI GetPluginInfo(pxps::PluginInfo* info) {
  using namespace pxps;
  makeThreadReadyForFailures();
  if (info->hostVersion < kMinimumHostVersion) return;
  info->reservedWord = 0;
  info->versionWord = kVersionWord;
  copyText(info->shortName, PXPS_SHORT_NAME);
  copyText(info->fullName, PXPS_FULL_NAME);
  info->reservedByte = 0;
  info->pluginVersion = kPluginVersion;
  copyText(info->author, PXPS_AUTHOR);
  copyText(info->description, PXPS_DESCRIPTION);
  copyText(info->legalNotice, PXPS_LEGAL_NOTICE);
  info->eventsHandler = &EventsHandler;
}
