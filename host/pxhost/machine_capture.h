#pragma once
// A support copy of this machine's registry: every key and value the
// plug-in could read here (each registration of the module's table of
// editor layouts with all its layouts' forms, under both roots and, on a
// 64-bit Windows, in both views; the earlier installation the
// configuration names; the Common Files folder), read only, and written as
// a regedit export that --machine replays.

#include <string>

#include "host/reference_host.h"

namespace pxhost {

// Throws std::runtime_error naming the file when it cannot be written.
void captureMachine(const ReferenceHost& host, const std::string& path);

}  // namespace pxhost
