// Registries generated from a seed, each run through the shipped DLL and
// judged by an oracle that knows only the rules of preference. The seed is
// printed; PXPS_GENERATOR_SEED replays a run and PXPS_GENERATOR_CASES sets
// its length.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "tests/fixtures/event_cycle.h"
#include "tests/fixtures/number_from_environment.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/preference_oracle.h"

namespace {

TEST(GeneratedRegistries, InstallPathAgreesWithTheOracle) {
  const std::uint32_t seed = pxtest::numberFromEnvironment(
      "PXPS_GENERATOR_SEED", std::random_device{}() ^ GetTickCount());
  const std::uint32_t cases =
      pxtest::numberFromEnvironment("PXPS_GENERATOR_CASES", 300);
  std::printf(
      "registry generator: seed %u, %u cases (PXPS_GENERATOR_SEED=%u "
      "replays them)\n",
      seed, cases, seed);
  std::fflush(stdout);

  pxtest::WatchedPlugin watched;
  std::mt19937 caseSeeds(seed);
  std::uint32_t run = 0;
  std::map<std::string, unsigned> chosen;
  unsigned longLists = 0;
  for (; run < cases && !HasFailure(); ++run) {
    const pxtest::GeneratedRegistry generated =
        pxtest::generateRegistry(caseSeeds());
    SCOPED_TRACE("case " + std::to_string(run) + ", " +
                 pxtest::describe(generated));
    pxtest::RegistryTree tree;
    pxtest::writeRegistry(generated, tree);
    pxtest::DiskTree disk;
    pxtest::writeDisk(generated, disk);
    const pxtest::OracleAnswer expected =
        pxtest::expectedInstallPath(generated);
    ++chosen[expected.chosen];
    if (expected.candidates > 16) ++longLists;

    const pxtest::CycleRecord record = pxtest::runCycle(
        watched, {pxtest::Step::kStart, pxtest::Step::kRun, pxtest::Step::kEnd},
        [&](pxhost::ReferenceHost& host) {
          pxtest::configure(host, generated.installPathKey,
                            generated.installPathLabel, generated.defaultPath);
          const std::pair<const char*, const std::string&> optional[] = {
              {"Editors", generated.editors},
              {"PluginArchitecture", generated.architecture},
              {"PathListVariable", generated.pathListVariable},
              {"NameListVariable", generated.nameListVariable},
              {"VerifyInstalled", generated.verifyInstalled}};
          for (const auto& [name, value] : optional) {
            if (!value.empty()) host.setParameter("Config", name, value);
          }
        });
    EXPECT_TRUE(record.boxes.empty()) << record.boxes.front().text;
    EXPECT_EQ(record.keysLeft, 0u);
    EXPECT_EQ(record.blocksLeft, 0u);
    ASSERT_EQ(record.writes.size(), 1u);
    EXPECT_EQ(record.writes[0].value, expected.installPath);
    // The lists in their order, the paths before the names.
    std::vector<std::pair<std::string, std::string>> lists, expectedLists;
    for (const auto& write : record.otherWrites) {
      lists.emplace_back(write.variable, write.value);
    }
    if (!generated.pathListVariable.empty()) {
      expectedLists.emplace_back(generated.pathListVariable, expected.pathList);
    }
    if (!generated.nameListVariable.empty()) {
      expectedLists.emplace_back(generated.nameListVariable, expected.nameList);
    }
    EXPECT_EQ(lists, expectedLists);
  }
  EXPECT_EQ(watched.heap.guardViolations(), 0u);
  std::string tally;
  for (const auto& [kind, count] : chosen) {
    tally += ", " + std::to_string(count) + " won by " + kind;
  }
  std::printf(
      "registry generator: %u cases run%s; %u with more than 16 "
      "candidates\n",
      run, tally.c_str(), longLists);
}

}  // namespace
