#pragma once
// A discovery routine of the module linked into the test program, run with
// the program's own message boxes captured and its registry calls logged.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "candidates/ps_plug_dir.h"
#include "host/message_box_capture.h"
#include "host/registry_hooks.h"
#include "tests/support/registry_tree.h"

namespace pxtest {

// What every discovered folder is given, verbatim, for the installer to
// expand.
inline const std::string kProductSuffix = "\\%ProductName%";

struct DiscoveryRun {
  pxps::CandidateList candidates;
  std::vector<pxhost::CapturedBox> boxes;
  std::vector<pxhost::RegistryCall> calls;
  std::size_t keysLeftOpen = 0;
};

inline DiscoveryRun runDiscovery(
    pxps::CandidateList (*routine)(),
    pxhost::RegistryHooks::Injector injector = {}) {
  const HMODULE self = GetModuleHandle(nullptr);
  pxhost::MessageBoxCapture boxes(self);
  pxhost::RegistryHooks registry(self);
  registry.setInjector(std::move(injector));
  DiscoveryRun run;
  run.candidates = routine();
  run.boxes = boxes.boxes();
  run.calls = registry.calls();
  run.keysLeftOpen = registry.openKeys();
  return run;
}

struct Found {
  float version;
  std::string path;
};

// A discovery that met no failure: the candidates expected, in order, no
// box, every key it opened closed and opened for reading only, and the
// full buffer offered to every enumeration and query, however much the
// previous call used.
inline void expectQuietDiscovery(const DiscoveryRun& run,
                                 const std::string& name,
                                 const std::vector<Found>& expected) {
  ASSERT_EQ(run.candidates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.candidates[i].getName(), name) << "candidate " << i;
    EXPECT_EQ(run.candidates[i].getVersion(), expected[i].version)
        << "candidate " << i;
    EXPECT_EQ(run.candidates[i].getPath(), expected[i].path)
        << "candidate " << i;
  }
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.keysLeftOpen, 0u);
  for (const pxhost::RegistryCall& call : run.calls) {
    if (call.function == pxhost::RegistryFunction::kOpenKey) {
      EXPECT_EQ(call.access, static_cast<REGSAM>(KEY_READ)) << call.argument;
    }
    if (call.function == pxhost::RegistryFunction::kEnumKey ||
        call.function == pxhost::RegistryFunction::kQueryValue) {
      EXPECT_EQ(call.sizeGiven, 512u) << nameOf(call.function) << " on "
                                      << call.keyPath << " " << call.argument;
    }
  }
}

// One registry layout, the candidates it must give, and optionally
// failures injected into the registry calls.
struct DiscoveryCase {
  const char* label;
  std::function<void(RegistryTree&)> build;
  std::vector<Found> expected;
  pxhost::RegistryHooks::Injector injector{};
};

// Answers every call of one function with one argument (the sub-key
// opened, the enumeration index) with a failure code.
inline pxhost::RegistryHooks::Injector failCalls(
    pxhost::RegistryFunction function, const std::string& argument, LONG code) {
  return [=](const pxhost::RegistryCall& call) -> std::optional<LONG> {
    if (call.function == function && call.argument == argument) return code;
    return std::nullopt;
  };
}

template <std::size_t N>
void expectEveryCase(pxps::CandidateList (*routine)(), const std::string& name,
                     const DiscoveryCase (&cases)[N]) {
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(c.label);
    RegistryTree registry;
    c.build(registry);
    expectQuietDiscovery(runDiscovery(routine, c.injector), name, c.expected);
  }
}

}  // namespace pxtest
