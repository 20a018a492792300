#pragma once
// Expectations on a discovery run: the candidates it gave and how it used
// the registry.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "host/code_page.h"
#include "tests/fixtures/discovery_run.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/registry_tree.h"

namespace pxtest {

// A candidate's path as the installer would be given it.
inline std::string ansiOf(const std::wstring& path) {
  return pxhost::shownInAnsi(path);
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
    EXPECT_EQ(ansiOf(run.candidates[i].getPath()), expected[i].path)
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
      EXPECT_EQ(call.sizeGiven,
                call.function == pxhost::RegistryFunction::kEnumKey
                    ? kModuleBufferSize
                    : kModuleBufferBytes)
          << nameOf(call.function) << " on " << call.keyPath << " "
          << call.argument;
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
