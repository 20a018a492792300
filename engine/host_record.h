#pragma once
// What passes between the module and the host installer engine.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pxps {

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
