// The registry answering with failures where it normally answers with data:
// every one is silent, leaves the candidates found before it, and closes
// every key opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "base/registry.h"
#include "tests/fixtures/disk_witness.h"
#include "tests/fixtures/event_cycle.h"
#include "tests/fixtures/rich_registry.h"

namespace {

using pxhost::RegistryCall;
using pxhost::RegistryFunction;

constexpr char kPhotoshop[] = "HKLM\\Software\\Adobe\\Photoshop";
constexpr char kJasc[] = "HKCU\\Software\\JASC";
constexpr char kPreviousKey[] = "HKCU\\Software\\PxTest\\Product";

struct Fault {
  RegistryFunction function;
  const char* keyPath;  // the key the call is made on
  // The sub-key opened, the value queried, or for an enumeration the name
  // of the sub-key at whose index it fails.
  const char* argument;
  LONG code;
};

struct FaultCase {
  const char* name;
  std::vector<Fault> faults;
  bool previousInstall;
  std::string winner;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

std::string photoshopWinner(const char* folder) {
  return std::string("C:\\Program Files\\") + folder +
         "\\Plug-Ins\\%ProductName%";
}

const FaultCase kCases[] = {
    {"Photoshop enumeration denied at its best version",
     {{RegistryFunction::kEnumKey, kPhotoshop, "8.0", ERROR_ACCESS_DENIED},
      {RegistryFunction::kEnumKey, kJasc, "Paint Shop Pro 9",
       ERROR_ACCESS_DENIED}},
     false,
     // Photoshop 7.0 and Paint Shop Pro 7 were found: Photoshop at equal
     // versions.
     photoshopWinner("PS 7")},
    {"Paint Shop Pro enumeration fails with more data",
     {{RegistryFunction::kEnumKey, kJasc, "Paint Shop Pro 9", ERROR_MORE_DATA}},
     false,
     photoshopWinner("PS 8")},
    {"Paint Shop Pro enumeration fails before any version key",
     {{RegistryFunction::kEnumKey, kJasc, "Animation Shop 3",
       ERROR_INVALID_HANDLE}},
     false,
     photoshopWinner("PS 8")},
    {"version key and filter key cannot be opened",
     {{RegistryFunction::kOpenKey, kPhotoshop, "8.0", ERROR_ACCESS_DENIED},
      {RegistryFunction::kOpenKey, kJasc,
       "Paint Shop Pro 9\\ImageProcessingFilter", ERROR_ACCESS_DENIED}},
     false,
     photoshopWinner("PS 7")},
    {"Paint Shop Pro root cannot be opened",
     {{RegistryFunction::kOpenKey, "HKCU", "Software\\JASC",
       ERROR_ACCESS_DENIED}},
     false,
     photoshopWinner("PS 8")},
    {"folder values answer more data",
     {{RegistryFunction::kQueryValue, "HKLM\\Software\\Adobe\\Photoshop\\8.0",
       "PluginPath", ERROR_MORE_DATA},
      {RegistryFunction::kQueryValue,
       "HKCU\\Software\\JASC\\Paint Shop Pro 9\\ImageProcessingFilter",
       "Directory1", ERROR_MORE_DATA}},
     false,
     photoshopWinner("PS 7")},
    {"filter folder access denied",
     {{RegistryFunction::kQueryValue,
       "HKCU\\Software\\JASC\\Paint Shop Pro 9\\ImageProcessingFilter",
       "Directory1", ERROR_ACCESS_DENIED}},
     false,
     photoshopWinner("PS 8")},
    {"earlier installation's value answers more data",
     {{RegistryFunction::kQueryValue, kPreviousKey, "InstallDir",
       ERROR_MORE_DATA}},
     true,
     pxtest::kEditorsWinner},
    {"earlier installation's value access denied",
     {{RegistryFunction::kQueryValue, kPreviousKey, "InstallDir",
       ERROR_ACCESS_DENIED}},
     true,
     pxtest::kEditorsWinner},
    {"earlier installation's key cannot be opened",
     {{RegistryFunction::kOpenKey, "HKCU", "Software\\PxTest\\Product",
       ERROR_ACCESS_DENIED}},
     true,
     pxtest::kEditorsWinner},
};

// Where the registry enumerates name under root\path, read with the test's
// own calls.
std::string enumerationIndex(const char* keyPath, const std::string& name) {
  const std::string path(keyPath);
  const HKEY root =
      path.compare(0, 4, "HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const pxps::UniqueHkey key = *pxps::openKeyForReading(
      root, std::wstring(path.begin() + 5, path.end()).c_str());
  if (!key) return "(no key)";
  char found[256];
  std::string index = "(not found)";
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof found;
    if (RegEnumKeyExA(key.get(), i, found, &size, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS) {
      break;
    }
    if (name == found) index = std::to_string(i);
  }
  return index;
}

class RegistryFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RegistryFaults, AreSilentAndKeepWhatWasFound) {
  pxtest::RegistryTree registry;
  pxtest::addEditors(registry);
  if (GetParam().previousInstall) pxtest::addPreviousInstall(registry);

  std::vector<Fault> faults = GetParam().faults;
  std::vector<std::string> arguments;
  for (const Fault& fault : faults) {
    arguments.push_back(fault.function == RegistryFunction::kEnumKey
                            ? enumerationIndex(fault.keyPath, fault.argument)
                            : fault.argument);
  }
  std::size_t injected = 0;
  pxtest::WatchedPlugin watched;
  watched.registry.setInjector(
      [&](const RegistryCall& call) -> std::optional<LONG> {
        for (std::size_t f = 0; f < faults.size(); ++f) {
          if (call.function == faults[f].function &&
              _stricmp(call.keyPath.c_str(), faults[f].keyPath) == 0 &&
              _stricmp(call.argument.c_str(), arguments[f].c_str()) == 0) {
            ++injected;
            return faults[f].code;
          }
        }
        return std::nullopt;
      });

  const pxtest::CycleRecord record = pxtest::runCycle(
      watched, {pxtest::Step::kStart, pxtest::Step::kRun, pxtest::Step::kEnd},
      pxtest::configureForRichRegistry);
  EXPECT_EQ(injected, faults.size()) << "a fault was never met";
  EXPECT_TRUE(record.boxes.empty()) << record.boxes.front().text;
  EXPECT_EQ(record.keysLeft, 0u);
  EXPECT_EQ(record.blocksLeft, 0u);
  ASSERT_EQ(record.writes.size(), 1u);
  EXPECT_EQ(record.writes[0].value, GetParam().winner);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryFaults, ::testing::ValuesIn(kCases));

}  // namespace

// Every registry call of a run failed in turn, with the answers of a locked
// or damaged registry: never a box, never a key left open, and InstallPath
// is still the path of a candidate the registry holds.
// With prepareDisk, on the disk it makes, on an ARM64 Windows.
void sweepEveryCall(void (*prepare)(pxtest::RegistryTree&),
                    void (*configure)(pxhost::ReferenceHost&),
                    const std::string& winner,
                    const std::vector<std::string>& candidatePaths,
                    void (*prepareDisk)(pxtest::DiskTree&) = nullptr) {
  pxtest::RegistryTree registry;
  prepare(registry);
  pxtest::DiskTree disk;
  pxtest::WatchedPlugin watched;
  if (prepareDisk) {
    prepareDisk(disk);
    watched.disk.setNativeMachine(pxtest::kDiskWitnessNativeMachine);
  }
  std::uint64_t calls = 0;
  std::uint64_t failing = 0;
  LONG code = ERROR_SUCCESS;
  watched.registry.setInjector([&](const RegistryCall&) -> std::optional<LONG> {
    if (++calls != failing) return std::nullopt;
    return code;
  });
  const auto cycle = [&] {
    calls = 0;
    return pxtest::runCycle(
        watched, {pxtest::Step::kStart, pxtest::Step::kRun, pxtest::Step::kEnd},
        configure);
  };
  ASSERT_EQ(cycle().writes.at(0).value, winner);
  const std::uint64_t registryCalls = calls;

  std::size_t cases = 0;
  for (const LONG failure : {ERROR_ACCESS_DENIED, ERROR_MORE_DATA}) {
    code = failure;
    for (failing = 1;
         failing <= registryCalls && !::testing::Test::HasFailure();
         ++failing) {
      SCOPED_TRACE("call " + std::to_string(failing) + " answers " +
                   std::to_string(code));
      const pxtest::CycleRecord record = cycle();
      EXPECT_TRUE(record.boxes.empty()) << record.boxes.front().text;
      EXPECT_EQ(record.keysLeft, 0u);
      EXPECT_EQ(record.blocksLeft, 0u);
      EXPECT_EQ(record.filesLeft, 0u);
      ASSERT_EQ(record.writes.size(), 1u);
      EXPECT_NE(std::find(candidatePaths.begin(), candidatePaths.end(),
                          record.writes[0].value),
                candidatePaths.end())
          << record.writes[0].value;
      ++cases;
    }
  }
  std::printf("registry sweep: %llu calls a cycle, %zu cases\n",
              static_cast<unsigned long long>(registryCalls), cases);
}

TEST(RegistrySweep, EveryCallFailedInTurnIsSilent) {
  sweepEveryCall(
      [](pxtest::RegistryTree& registry) {
        pxtest::addEditors(registry);
        pxtest::addPreviousInstall(registry);
      },
      pxtest::configureForRichRegistry, pxtest::kEarlierInstallationWinner,
      pxtest::richCandidatePaths());
}

// Each layout, both views' forms and the list variable: every call of a
// search for today's editors failed in turn.
TEST(RegistrySweep, EveryCallOfTodaysSearchFailedInTurnIsSilent) {
  sweepEveryCall(pxtest::addTodaysEditors, pxtest::configureForTodaysEditors,
                 pxtest::kTodaysWinner, pxtest::todaysCandidatePaths());
}

// Every family and item, Adobe's shared folder and both lists, for either
// architecture.
TEST(RegistrySweep, EveryCallWithEveryItemFailedInTurnIsSilent) {
  sweepEveryCall(pxtest::addEveryEditor, pxtest::configureForEveryOption64,
                 pxtest::kEveryOption64Winner, pxtest::everyCandidatePath());
  sweepEveryCall(pxtest::addEveryEditor, pxtest::configureForEveryOption32,
                 pxtest::kEveryOption32Winner, pxtest::everyCandidatePath());
}

// The disk as a witness on an ARM64 Windows: the registry calls that find
// where each program is, failed in turn like every other.
TEST(RegistrySweep, EveryCallOfAVerifiedSearchFailedInTurnIsSilent) {
  sweepEveryCall(pxtest::addDiskWitnessKeys, pxtest::configureForDiskWitness,
                 pxtest::kDiskWitnessWinner,
                 pxtest::diskWitnessCandidatePaths(),
                 pxtest::addDiskWitnessFiles);
}
