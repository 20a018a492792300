#pragma once
// One cycle of events sent to a watched plug-in, with what a fault-injection
// test needs to judge it: the boxes, when InstallPath was written, and
// whether the heap and the registry were left as they were found.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/message_box_capture.h"
#include "host/reference_host.h"
#include "tests/support/watched_plugin.h"

namespace pxtest {

enum class Step { kStart, kRun, kEnd };

struct InstallPathWrite {
  std::string value;
  std::size_t run = 0;          // which run event wrote it, from 0
  std::size_t boxesBefore = 0;  // boxes of the cycle shown before it
};

// The boxes of one run event: boxes[firstBox] up to, not with, boxes[endBox].
struct RunSpan {
  std::size_t firstBox = 0;
  std::size_t endBox = 0;
};

struct CycleRecord {
  std::vector<pxhost::CapturedBox> boxes;
  std::vector<RunSpan> runs;
  std::vector<InstallPathWrite> writes;
  std::uint64_t allocations = 0;  // attempts, failed ones included
  std::uint64_t failures = 0;
  std::size_t blocksLeft = 0;  // blocks live after the cycle, not before
  std::size_t keysLeft = 0;    // keys open after the cycle
};

// Sends the steps to the plug-in with a fresh host that configure prepares
// and that lets misbehave answer first (see ReferenceHost::setOverride); the
// heap's failure setting is the caller's, the counters start afresh.
CycleRecord runCycle(
    WatchedPlugin& watched, const std::vector<Step>& steps,
    const std::function<void(pxhost::ReferenceHost&)>& configure,
    const pxhost::ReferenceHost::Override& misbehave = nullptr);

}  // namespace pxtest
