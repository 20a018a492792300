#include <cstring>

#include "base/failure_guard.h"
#include "plugin/exports.h"
#include "plugin/module_identity.h"

namespace pxps {
namespace {

constexpr std::uint32_t kVersionWord = 0x30300;
constexpr std::uint32_t kPluginVersion =
    (PXPS_VERSION_MAJOR << 16) | (PXPS_VERSION_MINOR << 8) | PXPS_VERSION_PATCH;
static_assert(kPluginVersion == 0x10000);

// The text and one NUL; the field's bytes after it stay as the host left
// them.
template <std::size_t Width, std::size_t Length>
void copyText(char (&field)[Width], const char (&text)[Length]) {
  static_assert(Length <= Width, "text does not fit its field");
  std::memcpy(field, text, Length);
}

}  // namespace
}  // namespace pxps

extern "C" void WINAPI GetPluginInfo(pxps::PluginInfo* info) {
  using namespace pxps;
  runGuarded(
      "C++ Exception: GetPluginInfo",
      [info] {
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
      },
      "Unknown exception type.");
}
