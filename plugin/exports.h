#pragma once
// The functions the host calls; only GetPluginInfo is exported by name.

#include <cstdint>
#include <type_traits>

#include "engine/host_boundary.h"

extern "C" {
void WINAPI GetPluginInfo(pxps::PluginInfo* info);
std::uint32_t WINAPI EventsHandler(std::uint32_t event, std::uint32_t unused1,
                                   void* hostRecord, std::uint32_t unused2);
}

// The declarations above are the boundary's types, not look-alikes.
static_assert(
    std::is_same_v<decltype(&GetPluginInfo), pxps::GetPluginInfoFunction>);
static_assert(
    std::is_same_v<decltype(&EventsHandler), pxps::EventsHandlerFunction>);
