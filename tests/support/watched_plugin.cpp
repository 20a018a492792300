#include "tests/support/watched_plugin.h"

#include "tests/support/shipped_dll.h"

namespace pxtest {

WatchedPlugin::WatchedPlugin()
    : plugin(shippedDllPath()),
      heap(plugin.module()),
      registry(plugin.module()) {
  heap.enableGuards();
  registry.setLogging(false);
  // The unwinder sorts the module's frame table on the first raise and keeps
  // it until the module is unloaded. One raise now (a run event with no
  // start event is reported in a box) keeps it out of every count.
  plugin.run();
  plugin.clearBoxes();
}

}  // namespace pxtest
