#pragma once
// The functions the host calls; only GetPluginInfo is exported by name.

#include <cstdint>

#include "plugin/plugin_info.h"

extern "C" {
void WINAPI GetPluginInfo(pxps::PluginInfo* info);
std::uint32_t WINAPI EventsHandler(std::uint32_t event, std::uint32_t unused1,
                                   void* hostRecord, std::uint32_t unused2);
}
