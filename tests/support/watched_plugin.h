#pragma once
// The shipped DLL with its heap and its registry reads watched through its
// own imports: the seam of every fault-injection test.

#include "host/allocation_hooks.h"
#include "host/hosted_plugin.h"
#include "host/registry_hooks.h"

namespace pxtest {

class WatchedPlugin {
 public:
  WatchedPlugin();

  pxhost::HostedPlugin plugin;
  pxhost::AllocationHooks heap;
  pxhost::RegistryHooks registry;
};

}  // namespace pxtest
