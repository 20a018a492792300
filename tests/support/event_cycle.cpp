#include "tests/support/event_cycle.h"

#include <cstring>

#include "engine/host_boundary.h"

namespace pxtest {

CycleRecord runCycle(
    WatchedPlugin& watched, const std::vector<Step>& steps,
    const std::function<void(pxhost::ReferenceHost&)>& configure,
    const pxhost::ReferenceHost::Override& misbehave) {
  CycleRecord record;
  pxhost::ReferenceHost host;
  configure(host);
  // Each write is noted with the boxes shown before it.
  host.setOverride([&](const char* message, void* data,
                       void* extra) -> std::optional<std::uint32_t> {
    if (std::strcmp(message, pxps::kSetVariableMessage) == 0 &&
        std::strcmp(static_cast<const char*>(data), "InstallPath") == 0) {
      record.writes.push_back({static_cast<const char*>(extra),
                               record.runs.size() - 1,
                               watched.plugin.boxes().size()});
    }
    return misbehave ? misbehave(message, data, extra) : std::nullopt;
  });

  watched.plugin.clearBoxes();
  const std::size_t blocksBefore = watched.heap.liveBlocks();
  watched.heap.resetCounters();
  for (const Step step : steps) {
    switch (step) {
      case Step::kStart:
        watched.plugin.start(host);
        break;
      case Step::kRun:
        record.runs.push_back({watched.plugin.boxes().size(), 0});
        watched.plugin.run();
        record.runs.back().endBox = watched.plugin.boxes().size();
        break;
      case Step::kEnd:
        watched.plugin.end();
        break;
    }
  }
  record.allocations = watched.heap.attempts();
  record.failures = watched.heap.failures();
  const std::size_t blocksAfter = watched.heap.liveBlocks();
  record.blocksLeft =
      blocksAfter > blocksBefore ? blocksAfter - blocksBefore : 0;
  record.keysLeft = watched.registry.openKeys();
  record.boxes = watched.plugin.boxes();
  return record;
}

}  // namespace pxtest
