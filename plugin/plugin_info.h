#pragma once
// The information record the host hands to GetPluginInfo: fixed, byte-packed,
// little-endian, laid out exactly as the host reads it.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pxps {

using EventsHandlerFunction = std::uint32_t(WINAPI*)(std::uint32_t event,
                                                     std::uint32_t unused1,
                                                     void* hostRecord,
                                                     std::uint32_t unused2);

#pragma pack(push, 1)
struct PluginInfo {
  std::uint32_t hostVersion;  // written by the host, never by the module
  std::uint32_t reservedWord;
  std::uint32_t versionWord;
  char shortName[261];
  char fullName[261];
  std::uint8_t reservedByte;
  std::uint32_t pluginVersion;
  char author[261];
  char description[4097];
  char legalNotice[261];
  EventsHandlerFunction eventsHandler;  // the record ends here
};
#pragma pack(pop)

static_assert(offsetof(PluginInfo, hostVersion) == 0);
static_assert(offsetof(PluginInfo, reservedWord) == 4);
static_assert(offsetof(PluginInfo, versionWord) == 8);
static_assert(offsetof(PluginInfo, shortName) == 12);
static_assert(offsetof(PluginInfo, fullName) == 273);
static_assert(offsetof(PluginInfo, reservedByte) == 534);
static_assert(offsetof(PluginInfo, pluginVersion) == 535);
static_assert(offsetof(PluginInfo, author) == 539);
static_assert(offsetof(PluginInfo, description) == 800);
static_assert(offsetof(PluginInfo, legalNotice) == 4897);
static_assert(offsetof(PluginInfo, eventsHandler) == 5158);
static_assert(sizeof(PluginInfo) == 5162);

// Hosts below this version are refused and get no callback address.
inline constexpr std::uint32_t kMinimumHostVersion = 0x10000;

}  // namespace pxps
