#pragma once
// A support copy of this machine's registry: every key and value the
// plug-in could read here (each registration of the module's table of
// editor layouts with all its layouts' forms, under both roots and, on a
// 64-bit Windows, in both views; the earlier installation the
// configuration names; the Common Files folder), read only, and written as
// a regedit export that --machine replays.

#include <cstddef>
#include <string>

#include "host/machine_facts.h"
#include "host/reference_host.h"

namespace pxhost {

// What a capture wrote.
struct CaptureSummary {
  std::size_t keys = 0;
  std::size_t values = 0;
  MachineFacts facts;
};

// The earlier installation is the one host's configuration names; with no
// host, none. Throws UsageError naming the file and why when it cannot be
// written.
CaptureSummary captureMachine(const ReferenceHost* host,
                              const std::string& path);

}  // namespace pxhost
