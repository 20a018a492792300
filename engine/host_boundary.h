#pragma once
// Everything that crosses between the module and the host installer engine,
// in one place for both sides: the records, laid out byte for byte as the
// host reads and writes them, the entry points' types, the event codes and
// the message names.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pxps {

// The event callback: (event, unused, start record or null, unused).
using EventsHandlerFunction = std::uint32_t(WINAPI*)(std::uint32_t event,
                                                     std::uint32_t unused1,
                                                     void* hostRecord,
                                                     std::uint32_t unused2);

enum HostEvent : std::uint32_t {
  kStartEvent = 1,  // carries the host's start record
  kEndEvent = 3,
  kRunEvent = 4
};

#pragma pack(push, 1)
// The information record the host hands to GetPluginInfo.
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

using GetPluginInfoFunction = void(WINAPI*)(PluginInfo* info);

// Hosts below this version are refused and get no callback address.
inline constexpr std::uint32_t kMinimumHostVersion = 0x10000;

// The host's message function: (context, message name, data, extra, 1).
using HostCallback = std::uint32_t(WINAPI*)(std::uint32_t hostContext,
                                            const char* message, void* data,
                                            void* extra, std::uint32_t one);

#pragma pack(push, 1)
// The host's start record. Only the context and the message function are
// used; the other 277 bytes are carried along unread.
struct HostRecord {
  std::uint8_t leading[8];
  std::uint32_t hostContext;
  std::uint8_t middle[269];
  HostCallback hostCallback;
};
#pragma pack(pop)

static_assert(offsetof(HostRecord, hostContext) == 8);
static_assert(offsetof(HostRecord, hostCallback) == 281);
static_assert(sizeof(HostRecord) == 285);

// The argument block of CM_GETPCPARAM.
struct ParamQuery {
  char* group;
  char* name;
  std::uint8_t* zeroArea;  // kParamQueryZeroAreaSize bytes, all zero
};
inline constexpr std::size_t kParamQueryZeroAreaSize = 10;

static_assert(offsetof(ParamQuery, group) == 0);
static_assert(offsetof(ParamQuery, name) == 4);
static_assert(offsetof(ParamQuery, zeroArea) == 8);
static_assert(sizeof(ParamQuery) == 12);

// Message names; the host tells them apart by their characters.
inline constexpr char kGetParameterMessage[] = "CM_GETPCPARAM";
inline constexpr char kGetVariableMessage[] = "CM_GETVARIABLE";
inline constexpr char kParseTextMessage[] = "CM_PARSETEXT";
inline constexpr char kSetVariableMessage[] = "CM_SETVARIABLE";

}  // namespace pxps
