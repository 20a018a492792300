// The detection run's cost as an installer's user waits for it: the shipped
// DLL in the reference host, timed against a loop that makes only the
// registry calls the run must make, on registry trees of growing size; with
// the run's registry calls, host calls and heap use counted; and the same
// run on a machine file of the same registry, replayed as pxhost --machine
// replays it.
//
// pxbench [--dll-bytes=N --gzip-bytes=N] [--repetitions=N] [--sizes=10,100]
//         [--replay-only | --disk-only]

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/registry.h"
#include "detect/config_parameters.h"
#include "host/allocation_hooks.h"
#include "host/code_page.h"
#include "host/file_hooks.h"
#include "host/machine_file.h"
#include "host/machine_replay.h"
#include "host/registry_hooks.h"
#include "host/registry_machine.h"
#include "tests/fixtures/disk_tree.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxhost::RegistryFunction;

constexpr char kPreviousKey[] = "Software\\PxTest";
constexpr char kPreviousValue[] = "InstallDir";

struct Options {
  std::vector<int> sizes{10, 100, 1000, 10000};
  int repetitions = 21;
  long dllBytes = -1;
  long gzipBytes = -1;
  bool replayOnly = false;
  bool diskOnly = false;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto valueOf = [&arg](const char* name) -> const char* {
      const std::size_t length = std::strlen(name);
      return arg.compare(0, length, name) == 0 ? arg.c_str() + length : nullptr;
    };
    if (const char* v = valueOf("--dll-bytes=")) {
      options.dllBytes = std::atol(v);
    } else if (const char* v = valueOf("--gzip-bytes=")) {
      options.gzipBytes = std::atol(v);
    } else if (const char* v = valueOf("--repetitions=")) {
      options.repetitions = std::max(1, std::atoi(v));
    } else if (arg == "--replay-only") {
      options.replayOnly = true;
    } else if (arg == "--disk-only") {
      options.diskOnly = true;
    } else if (const char* v = valueOf("--sizes=")) {
      options.sizes.clear();
      for (const char* p = v; *p;) {
        options.sizes.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
      }
    } else {
      std::fprintf(stderr, "pxbench: unknown argument %s\n", arg.c_str());
      std::exit(2);
    }
  }
  return options;
}

// The number of Paint Shop Pro versions registered beside n Photoshop ones.
int paintShopProCount(int photoshopCount) {
  return std::max(1, photoshopCount / 10);
}

// n Photoshop versions in an order the registry's name order does not sort
// numerically, m Paint Shop Pro versions, one foreign JASC key and an
// earlier installation.
void fillTree(pxtest::RegistryTree& tree, int n, int m) {
  for (int i = 0; i < n; ++i) {
    const std::string version =
        std::to_string(i % 97 + 1) + "." + std::to_string(i);
    tree.addPhotoshop(version, "C:\\Program Files\\Adobe\\Photoshop " +
                                   version + "\\Plug-Ins");
  }
  for (int i = 0; i < m; ++i) {
    tree.addPaintShopPro("Paint Shop Pro " + std::to_string(i % 13 + 5) + "." +
                             std::to_string(i),
                         "C:\\Program Files\\Jasc Software Inc\\Paint Shop Pro "
                         "Filters " +
                             std::to_string(i));
  }
  tree.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Some Other Product");
  tree.setString(HKEY_CURRENT_USER, kPreviousKey, kPreviousValue,
                 "C:\\Program Files\\Earlier");
}

// The floor's reads, made by the wide functions as the module makes them;
// the names the benchmark writes are ASCII.
pxps::UniqueHkey floorOpen(HKEY parent, const char* path, REGSAM view = 0) {
  return *pxps::openKeyForReading(parent, pxps::WideName(path).c_str(), view);
}

bool floorEnumerate(HKEY parent, DWORD index, char (&name)[256]) {
  wchar_t wide[256];
  DWORD size = 256;
  if (RegEnumKeyExW(parent, index, wide, &size, nullptr, nullptr, nullptr,
                    nullptr) != ERROR_SUCCESS) {
    return false;
  }
  for (DWORD i = 0; i <= size; ++i) name[i] = static_cast<char>(wide[i]);
  return true;
}

void floorQuery(HKEY key, const char* value) {
  BYTE data[sizeof(pxps::RegistryBuffer)];
  DWORD dataSize = sizeof data;
  RegQueryValueExW(key, pxps::WideName(value).c_str(), nullptr, nullptr, data,
                   &dataSize);
}

// Enumerates parent's sub-keys and, for those that count, opens the value's
// key and reads the value: what discovery cannot do without.
void floorEnumeration(HKEY root, const char* path,
                      bool (*counts)(const char* name), const char* subPath,
                      const char* value) {
  const pxps::UniqueHkey parent = floorOpen(root, path);
  if (!parent) return;
  char name[256];
  for (DWORD index = 0; floorEnumerate(parent.get(), index, name); ++index) {
    if (!counts(name)) continue;
    char keyPath[600];
    std::snprintf(keyPath, sizeof keyPath, "%s%s", name, subPath);
    const pxps::UniqueHkey key = floorOpen(parent.get(), keyPath);
    if (!key) continue;
    floorQuery(key.get(), value);
  }
}

void floorRun() {
  floorEnumeration(
      HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop",
      [](const char*) { return true; }, "", "PluginPath");
  floorEnumeration(
      HKEY_CURRENT_USER, "Software\\JASC",
      [](const char* name) {
        return std::strlen(name) >= 16 &&
               std::strncmp(name, "Paint Shop Pro", 14) == 0;
      },
      "\\ImageProcessingFilter", "Directory1");
  if (const pxps::UniqueHkey key = floorOpen(HKEY_CURRENT_USER, kPreviousKey)) {
    floorQuery(key.get(), kPreviousValue);
  }
}

// The search for today's editors: n Photoshop versions in each view of the
// machine's keys, and m versions of each other layout (Elements; Jasc with
// a filter folder and a numbered folder; Corel's two keys, numbered), a
// foreign JASC key and an earlier installation.
void fillTodaysTree(pxtest::RegistryTree& tree, int n, int m) {
  using pxtest::RegistryView;
  for (const RegistryView view : {RegistryView::k32Bit, RegistryView::k64Bit}) {
    const std::string bits = view == RegistryView::k64Bit ? " 64" : " 32";
    for (int i = 0; i < n; ++i) {
      const std::string version =
          std::to_string(i % 97 + 1) + "." + std::to_string(i);
      tree.addPhotoshop(version, "C:\\Photoshop " + version + bits, view);
    }
    for (int i = 0; i < m; ++i) {
      const std::string version =
          std::to_string(i % 20 + 2) + "." + std::to_string(i);
      tree.setString(
          HKEY_LOCAL_MACHINE,
          "Software\\Adobe\\Photoshop Elements\\" + version + "\\PluginPath",
          "", "C:\\Elements " + version + bits, view);
    }
  }
  const auto numbered = [&tree](const std::string& versionKey,
                                const std::string& folder) {
    tree.setString(HKEY_CURRENT_USER,
                   versionKey + "\\FileLocations\\PlugIns\\0", "Dir", folder);
  };
  for (int i = 0; i < m; ++i) {
    const std::string index = std::to_string(i);
    const std::string jasc =
        "Paint Shop Pro " + std::to_string(i % 13 + 5) + "." + index;
    tree.addPaintShopPro(jasc, "C:\\PSP Filters " + index);
    numbered("Software\\JASC\\" + jasc, "C:\\PSP PlugIns " + index);
    numbered("Software\\Corel\\Paint Shop Pro\\" + std::to_string(i % 4 + 10) +
                 "." + index,
             "C:\\PSP X " + index);
    numbered("Software\\Corel\\PaintShop Pro\\X" + std::to_string(i % 6 + 4) +
                 "." + index,
             "C:\\PaintShop Pro " + index);
  }
  tree.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Some Other Product");
  tree.setString(HKEY_CURRENT_USER, kPreviousKey, kPreviousValue,
                 "C:\\Program Files\\Earlier");
}

// The rows the search for every editor adds: PhotoLine's one key, m
// PhotoPlus versions for the machine in each view and m for the user.
// Adobe's shared folder reads Common Files as the prefix records it.
void fillNewRows(pxtest::RegistryTree& tree, int m) {
  using pxtest::RegistryView;
  tree.setString(HKEY_CURRENT_USER,
                 "Software\\Computerinsel\\PhotoLine\\Settings",
                 "PlugInPathNew1", "C:\\PhotoLine\\Plugins\\");
  for (int i = 0; i < m; ++i) {
    const std::string key = "Software\\Serif\\PhotoPlus\\" +
                            std::to_string(i % 14 + 6) + "." +
                            std::to_string(i) + "\\Directories";
    for (const RegistryView view :
         {RegistryView::k32Bit, RegistryView::k64Bit}) {
      tree.setString(HKEY_LOCAL_MACHINE, key, "PluginRootDir",
                     "C:\\PhotoPlus " + std::to_string(i), view);
    }
    tree.setString(HKEY_CURRENT_USER, key, "PluginRootDir",
                   "C:\\PhotoPlus user " + std::to_string(i));
  }
}

// Enumerates a registration's version keys and hands those that count to
// visit, with the parent open: what any search of it must do.
template <class Counts, class Visit>
void floorWalk(HKEY root, const char* path, REGSAM view, Counts counts,
               Visit visit) {
  const pxps::UniqueHkey parent = floorOpen(root, path, view);
  if (!parent) return;
  char name[256];
  for (DWORD index = 0; floorEnumerate(parent.get(), index, name); ++index) {
    if (counts(name)) visit(parent.get(), name);
  }
}

// Opens parent\path and reads its value: the least a form can cost.
bool floorRead(HKEY parent, const char* path, REGSAM view, const char* value) {
  const pxps::UniqueHkey key = floorOpen(parent, path, view);
  if (!key) return false;
  floorQuery(key.get(), value);
  return true;
}

void floorNumbered(HKEY parent, const char* name) {
  char path[600];
  for (int number = 0;; ++number) {
    std::snprintf(path, sizeof path, "%s\\FileLocations\\PlugIns\\%d", name,
                  number);
    if (!floorRead(parent, path, 0, "Dir")) return;
  }
}

void floorTodaysRun(bool x64) {
  const REGSAM view = x64 ? KEY_WOW64_64KEY : 0;
  // Of the user's versions a 64-bit plug-in reads those of X6 (16) on.
  const auto builtFor = [x64](double version) { return !x64 || version >= 16; };
  const auto any = [](const char*) { return true; };
  floorWalk(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop", view, any,
            [view](HKEY parent, const char* name) {
              floorRead(parent, name, view, "PluginPath");
            });
  floorWalk(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop Elements", view,
            any, [view](HKEY parent, const char* name) {
              char path[600];
              std::snprintf(path, sizeof path, "%s\\PluginPath", name);
              floorRead(parent, path, view, "");
            });
  floorWalk(
      HKEY_CURRENT_USER, "Software\\JASC", 0,
      [&](const char* name) {
        return std::strlen(name) >= 16 &&
               std::strncmp(name, "Paint Shop Pro", 14) == 0 &&
               builtFor(std::atof(name + 15));
      },
      [](HKEY parent, const char* name) {
        char path[600];
        std::snprintf(path, sizeof path, "%s\\ImageProcessingFilter", name);
        floorRead(parent, path, 0, "Directory1");
        floorNumbered(parent, name);
      });
  floorWalk(
      HKEY_CURRENT_USER, "Software\\Corel\\Paint Shop Pro", 0,
      [&](const char* name) { return builtFor(std::atof(name)); },
      floorNumbered);
  floorWalk(
      HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro", 0,
      [&](const char* name) {
        return (name[0] == 'X' || name[0] == 'x') && name[1] >= '0' &&
               name[1] <= '9' && builtFor(10 + std::atof(name + 1));
      },
      floorNumbered);
  floorRead(HKEY_CURRENT_USER, kPreviousKey, 0, kPreviousValue);
}

// What the rows fillNewRows writes and Adobe's shared folder cost at
// least: the folder's value read once when a Photoshop from CC on gives a
// folder, PhotoLine's one key, PhotoPlus for the machine and, for a 32-bit
// plug-in, for the user.
void floorNewRows(bool x64, int n) {
  const REGSAM view = x64 ? KEY_WOW64_64KEY : 0;
  // fillTodaysTree's versions reach 70, Photoshop CC, from n = 70 on.
  if (n >= 70)
    floorRead(HKEY_LOCAL_MACHINE,
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", view,
              "CommonFilesDir");
  floorRead(HKEY_CURRENT_USER, "Software\\Computerinsel\\PhotoLine\\Settings",
            0, "PlugInPathNew1");
  const auto photoPlus = [](HKEY root, REGSAM keyView) {
    floorWalk(
        root, "Software\\Serif\\PhotoPlus", keyView,
        [](const char*) { return true; },
        [keyView](HKEY parent, const char* name) {
          char path[600];
          std::snprintf(path, sizeof path, "%s\\Directories", name);
          floorRead(parent, path, keyView, "PluginRootDir");
        });
  };
  photoPlus(HKEY_LOCAL_MACHINE, view);
  if (!x64) photoPlus(HKEY_CURRENT_USER, 0);
}

double secondsOf(const std::function<void()>& work) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER begin, end;
  QueryPerformanceCounter(&begin);
  work();
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - begin.QuadPart) / frequency;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle]
                           : (values[middle - 1] + values[middle]) / 2;
}

struct Timing {
  double run = 0;    // median
  double floor = 0;  // median
  double ratio = 0;  // median of each repetition's run / floor
};

struct Counts {
  std::uint64_t registry[4] = {};
  std::uint64_t minimum[4] = {};
  std::size_t hostCalls = 0;
  std::size_t hostReads = 0;
  std::size_t hostQueries = 0;  // size queries answered 0
  bool readsInPairs = true;
  std::uint64_t allocations = 0;
  std::size_t peakBytes = 0;
  std::size_t candidates = 0;
  std::size_t boxes = 0;
  std::string installPath;
};

// Floor and run alternate, and swap places every repetition, so that drift
// of the machine falls on both alike.
Timing time(pxtest::PluginSession& session, int repetitions,
            const std::function<void()>& floorRun) {
  floorRun();
  session.plugin.run();
  std::vector<double> runs, floors, ratios;
  for (int r = 0; r < repetitions; ++r) {
    const auto run = [&] {
      runs.push_back(secondsOf([&] { session.plugin.run(); }));
    };
    const auto floor = [&] { floors.push_back(secondsOf(floorRun)); };
    if (r % 2) {
      run();
      floor();
    } else {
      floor();
      run();
    }
    ratios.push_back(runs.back() / floors.back());
    session.host.clearCalls();
  }
  return {median(runs), median(floors), median(ratios)};
}

Counts count(pxtest::PluginSession& session, int n, int m) {
  Counts counts;
  // Photoshop: open, n+1 enumerations, n opens and queries, n+1 closes; the
  // same for JASC with m versions; the earlier installation: open, query,
  // close.
  counts.minimum[static_cast<int>(RegistryFunction::kOpenKey)] = n + m + 3;
  counts.minimum[static_cast<int>(RegistryFunction::kEnumKey)] =
      (n + 1) + (m + 1 + 1);  // the foreign JASC key is enumerated too
  counts.minimum[static_cast<int>(RegistryFunction::kQueryValue)] = n + m + 1;
  counts.minimum[static_cast<int>(RegistryFunction::kCloseKey)] = n + m + 3;
  counts.candidates = static_cast<std::size_t>(n + m + 2);

  session.host.clearCalls();
  session.plugin.clearBoxes();
  {
    pxhost::RegistryHooks registry(session.plugin.module());
    registry.setLogging(false);
    pxhost::AllocationHooks heap(session.plugin.module());
    session.plugin.run();
    for (int f = 0; f < 4; ++f) {
      counts.registry[f] = registry.count(static_cast<RegistryFunction>(f));
    }
    counts.allocations = heap.attempts();
    counts.peakBytes = heap.peakBytes();
  }
  const auto& calls = session.host.calls();
  counts.hostCalls = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].message == pxps::kSetVariableMessage) continue;
    // An optional parameter not given: one size query answered 0.
    if (calls[i].extra == 0 && calls[i].answer == 0) {
      ++counts.hostQueries;
      continue;
    }
    ++counts.hostReads;
    // A read is a size query (no buffer) answered by one fill call.
    const bool pairs = i + 1 < calls.size() && calls[i].extra == 0 &&
                       calls[i + 1].message == calls[i].message &&
                       calls[i + 1].extra != 0;
    counts.readsInPairs = counts.readsInPairs && pairs;
    ++i;
  }
  counts.boxes = session.plugin.boxes().size();
  counts.installPath = session.installPath().value_or("(not set)");
  return counts;
}

std::string versus(std::uint64_t actual, std::uint64_t minimum) {
  return std::to_string(actual) + "/" + std::to_string(minimum);
}

std::uint64_t fileCallCount(const pxhost::FileHooks& hooks) {
  std::uint64_t total = 0;
  for (int f = 0; f < 4; ++f) {
    total += hooks.count(static_cast<pxhost::FileFunction>(f));
  }
  return total;
}

// What a search for today's editors is asked for.
enum class Asked {
  kToday,              // the three families of the first extension
  kEveryItem,          // every item of Editors
  kEveryItemAndLists,  // every item, and both list variables
};

const char* const kAskedTitles[] = {
    "Today's editors (Editors: all three families)",
    "Every editor (Editors: every item)",
    "Every editor and both lists (Editors: every item, PathListVariable and "
    "NameListVariable)"};
const char* const kAskedLabels[] = {"today's editors", "every editor",
                                    "every editor and both lists"};

struct TodaysRow {
  int n;
  bool x64;
  double ratio;
  Asked asked;
};

// The host reads each given parameter in two size-query-and-fill pairs (the
// value, then its expansion), takes one size query for each absent one and
// one write for InstallPath and each list.
std::size_t hostCallsFor(Asked asked) {
  const std::size_t lists = asked == Asked::kEveryItemAndLists ? 2 : 0;
  const std::size_t given = 5 + lists;
  // Eight parameters with Editors: VerifyInstalled is read with it.
  return given * 4 + (8 - given) + 1 + lists;
}

// The search for today's editors, for each architecture, against its own
// floor; its registry calls against those the floor makes. Clears
// allMinimal when they differ or the outcome is wrong.
std::vector<TodaysRow> measureTodaysSearch(const Options& options,
                                           bool& allMinimal, Asked asked) {
  const bool everyItem = asked != Asked::kToday;
  std::printf(
      "\n%s, N Photoshop versions in each view, N/10 of each other layout\n",
      kAskedTitles[static_cast<int>(asked)]);
  std::printf("%7s %5s %10s %10s %9s %9s %9s %8s\n", "N", "arch", "run ms",
              "floor ms", "run/flr", "calls", "floor", "allocs");
  std::vector<TodaysRow> todaysRows;
  for (const int n : options.sizes) {
    const int m = paintShopProCount(n);
    pxtest::RegistryTree tree;
    fillTodaysTree(tree, n, m);
    if (everyItem) fillNewRows(tree, m);
    for (const bool x64 : {false, true}) {
      pxtest::PluginSession session(std::string("HKCU\\") + kPreviousKey,
                                    kPreviousValue, "C:\\Default");
      session.host.setParameter(
          "Config", "Editors",
          everyItem ? "Photoshop, Photoshop shared folder, Photoshop Elements, "
                      "Paint Shop Pro, PhotoLine, PhotoPlus"
                    : "Photoshop, Photoshop Elements, Paint Shop Pro");
      session.host.setParameter("Config", "PluginArchitecture",
                                x64 ? "x64" : "x86");
      if (asked == Asked::kEveryItemAndLists) {
        session.host.setParameter("Config", "PathListVariable", "Paths");
        session.host.setParameter("Config", "NameListVariable", "Names");
      }
      session.plugin.start(session.host);
      const auto floor = [x64, everyItem, n] {
        floorTodaysRun(x64);
        if (everyItem) floorNewRows(x64, n);
      };
      const Timing timing = time(session, options.repetitions, floor);
      std::uint64_t runCalls = 0;
      std::uint64_t floorCalls = 0;
      std::uint64_t allocations = 0;
      bool sameCalls = true;
      std::uint64_t floorCounts[4] = {};
      {
        pxhost::RegistryHooks own(GetModuleHandleA(nullptr));
        own.setLogging(false);
        floor();
        for (int f = 0; f < 4; ++f) {
          floorCounts[f] = own.count(static_cast<RegistryFunction>(f));
        }
      }
      {
        pxhost::RegistryHooks registry(session.plugin.module());
        registry.setLogging(false);
        pxhost::AllocationHooks heap(session.plugin.module());
        // Without VerifyInstalled, on an x64 Windows, the disk is not asked.
        pxhost::FileHooks files(session.plugin.module());
        files.setLogging(false);
        session.plugin.clearBoxes();
        session.host.clearCalls();
        session.plugin.run();
        allocations = heap.attempts();
        sameCalls = sameCalls && fileCallCount(files) == 0;
        for (int f = 0; f < 4; ++f) {
          const auto function = static_cast<RegistryFunction>(f);
          runCalls += registry.count(function);
          floorCalls += floorCounts[f];
          sameCalls = sameCalls && registry.count(function) == floorCounts[f];
        }
      }
      const bool expected =
          session.plugin.boxes().empty() &&
          session.installPath() == "C:\\Program Files\\Earlier" &&
          session.host.calls().size() == hostCallsFor(asked);
      allMinimal = allMinimal && sameCalls && expected;
      session.plugin.end();
      todaysRows.push_back({n, x64, timing.ratio, asked});
      std::printf("%7d %5s %10.3f %10.3f %9.3f %9llu %9llu %8llu%s\n", n,
                  x64 ? "x64" : "x86", timing.run * 1e3, timing.floor * 1e3,
                  timing.ratio, static_cast<unsigned long long>(runCalls),
                  static_cast<unsigned long long>(floorCalls),
                  static_cast<unsigned long long>(allocations),
                  sameCalls && expected ? "" : "  unexpected calls or outcome");
    }
  }

  return todaysRows;
}

// The disk as a witness: n Photoshop versions in the 64-bit view, each
// with its PluginPath and an ApplicationPath, every other one's program
// file on the disk (an ARM64 build) and the rest gone, searched by an x64
// plug-in with VerifyInstalled, on an x64 and on an ARM64 Windows.
const std::string kDiskBench = "C:\\pxbench disk";

void fillDiskTree(pxtest::RegistryTree& tree, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string version =
        std::to_string(i % 97 + 1) + "." + std::to_string(i);
    tree.addPhotoshop(version, "C:\\Photoshop " + version,
                      pxtest::RegistryView::k64Bit);
    tree.setString(HKEY_LOCAL_MACHINE, pxtest::kPhotoshop + version,
                   "ApplicationPath",
                   kDiskBench + (i % 2 ? "\\gone" : "\\present"),
                   pxtest::RegistryView::k64Bit);
  }
  tree.setString(HKEY_CURRENT_USER, kPreviousKey, kPreviousValue,
                 "C:\\Program Files\\Earlier");
}

// What judging each version by its program costs at least: its key
// opened, PluginPath and ApplicationPath read, the program file looked
// for and, on ARM64, its header read where it is.
void floorDiskRun(bool arm64) {
  floorWalk(
      HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop", KEY_WOW64_64KEY,
      [](const char*) { return true; },
      [arm64](HKEY parent, const char* name) {
        const pxps::UniqueHkey key = floorOpen(parent, name, KEY_WOW64_64KEY);
        if (!key) return;
        floorQuery(key.get(), "PluginPath");
        wchar_t folder[sizeof(pxps::RegistryBuffer) / sizeof(wchar_t) + 16];
        DWORD dataSize = sizeof(pxps::RegistryBuffer);
        if (RegQueryValueExW(key.get(), L"ApplicationPath", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(folder),
                             &dataSize) != ERROR_SUCCESS) {
          return;
        }
        std::wcscpy(folder + dataSize / sizeof(wchar_t) - 1,
                    L"\\Photoshop.exe");
        if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES || !arm64) {
          return;
        }
        const HANDLE file =
            CreateFileW(folder, GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        char header[1024];
        DWORD read = 0;
        ReadFile(file, header, sizeof header, &read, nullptr);
        CloseHandle(file);
      });
  floorRead(HKEY_CURRENT_USER, kPreviousKey, 0, kPreviousValue);
}

struct DiskRow {
  int n;
  bool arm64;
  double ratio;
};

// The search with VerifyInstalled against its floor: the same registry
// calls and file calls, counted on both sides. Clears allMinimal when they
// differ, or the probes are not one a version (and the header of each
// program on the disk, on ARM64), or the outcome is wrong.
std::vector<DiskRow> measureDisk(const Options& options, bool& allMinimal) {
  std::printf(
      "\nThe disk as a witness (Editors: Photoshop, VerifyInstalled: yes, "
      "x64), N versions, every other program on the disk\n");
  std::printf("%7s %6s %10s %10s %9s %9s %9s %7s %7s\n", "N", "arm64", "run ms",
              "floor ms", "run/flr", "calls", "floor", "files", "floor");
  pxtest::DiskTree disk;
  disk.addProgram(pxtest::widened(kDiskBench + "\\present\\Photoshop.exe"),
                  IMAGE_FILE_MACHINE_ARM64);
  std::vector<DiskRow> rows;
  for (const int n : options.sizes) {
    pxtest::RegistryTree tree;
    fillDiskTree(tree, n);
    for (const bool arm64 : {false, true}) {
      pxtest::PluginSession session(std::string("HKCU\\") + kPreviousKey,
                                    kPreviousValue, "C:\\Default");
      session.host.setParameter("Config", "Editors", "Photoshop");
      session.host.setParameter("Config", "PluginArchitecture", "x64");
      session.host.setParameter("Config", "VerifyInstalled", "yes");
      pxhost::FileHooks platform(session.plugin.module());
      platform.setLogging(false);
      if (arm64) platform.setNativeMachine(IMAGE_FILE_MACHINE_ARM64);
      session.plugin.start(session.host);
      const auto floor = [arm64] { floorDiskRun(arm64); };
      const Timing timing = time(session, options.repetitions, floor);
      std::uint64_t runCalls = 0, floorCalls = 0;
      std::uint64_t runFiles = 0, floorFiles = 0;
      {
        pxhost::RegistryHooks own(GetModuleHandleA(nullptr));
        own.setLogging(false);
        pxhost::FileHooks ownFiles(GetModuleHandleA(nullptr));
        ownFiles.setLogging(false);
        floor();
        for (int f = 0; f < 4; ++f) {
          floorCalls += own.count(static_cast<RegistryFunction>(f));
        }
        floorFiles = fileCallCount(ownFiles);
      }
      {
        pxhost::RegistryHooks registry(session.plugin.module());
        registry.setLogging(false);
        const std::uint64_t filesBefore = fileCallCount(platform);
        session.plugin.clearBoxes();
        session.plugin.run();
        for (int f = 0; f < 4; ++f) {
          runCalls += registry.count(static_cast<RegistryFunction>(f));
        }
        runFiles = fileCallCount(platform) - filesBefore;
      }
      // One look a version; on ARM64 the header of each program there:
      // open, read, close.
      const std::uint64_t minimumFiles =
          static_cast<std::uint64_t>(n) + (arm64 ? 3 * ((n + 1) / 2) : 0);
      const bool expected =
          session.plugin.boxes().empty() &&
          session.installPath() == "C:\\Program Files\\Earlier" &&
          runCalls == floorCalls && runFiles == floorFiles &&
          runFiles == minimumFiles;
      allMinimal = allMinimal && expected;
      session.plugin.end();
      rows.push_back({n, arm64, timing.ratio});
      std::printf("%7d %6s %10.3f %10.3f %9.3f %9llu %9llu %7llu %7llu%s\n", n,
                  arm64 ? "yes" : "no", timing.run * 1e3, timing.floor * 1e3,
                  timing.ratio, static_cast<unsigned long long>(runCalls),
                  static_cast<unsigned long long>(floorCalls),
                  static_cast<unsigned long long>(runFiles),
                  static_cast<unsigned long long>(floorFiles),
                  expected ? "" : "  unexpected calls or outcome");
    }
  }
  return rows;
}

// A machine file of the same registry as fillTree makes, written as regedit
// exports it (a 32-bit editor's keys under WOW6432Node on a 64-bit Windows).
std::string machineFileOf(int n, int m) {
  pxhost::RegistryMachine machine;
  const bool windows64 = pxhost::runsOn64BitWindows();
  const auto put = [&](HKEY root, std::vector<std::wstring> path,
                       const std::wstring& name, const std::string& text) {
    pxhost::MachineKey& key = machine.makeKey(
        root, pxhost::heldPath(root, std::move(path), true, windows64));
    if (name.empty() && text.empty()) return;
    const std::wstring wide = pxhost::utf16FromAnsi(text) + L'\0';
    key.values[name] = {name, REG_SZ,
                        std::string(reinterpret_cast<const char*>(wide.data()),
                                    wide.size() * sizeof(wchar_t))};
  };
  for (int i = 0; i < n; ++i) {
    const std::string version =
        std::to_string(i % 97 + 1) + "." + std::to_string(i);
    put(HKEY_LOCAL_MACHINE,
        {L"Software", L"Adobe", L"Photoshop", pxhost::utf16FromAnsi(version)},
        L"PluginPath",
        "C:\\Program Files\\Adobe\\Photoshop " + version + "\\Plug-Ins");
  }
  for (int i = 0; i < m; ++i) {
    put(HKEY_CURRENT_USER,
        {L"Software", L"JASC",
         pxhost::utf16FromAnsi("Paint Shop Pro " + std::to_string(i % 13 + 5) +
                               "." + std::to_string(i)),
         L"ImageProcessingFilter"},
        L"Directory1",
        "C:\\Program Files\\Jasc Software Inc\\Paint Shop Pro Filters " +
            std::to_string(i));
  }
  put(HKEY_CURRENT_USER, {L"Software", L"JASC", L"Some Other Product"}, L"",
      "");
  put(HKEY_CURRENT_USER, {L"Software", L"PxTest"}, L"InstallDir",
      "C:\\Program Files\\Earlier");
  return pxhost::machineFileBytes(machine);
}

struct ReplayRow {
  int n;
  double ratio;
};

// The same run on a replay of a machine file as on the real registry: the
// file read (from disk, parsed) and the run replayed, against the run alone.
std::vector<ReplayRow> measureReplay(const Options& options, bool& allMinimal) {
  std::printf(
      "\nA machine replayed (pxhost --machine): the file read and the run on "
      "it, against the same run on the real registry\n");
  std::printf("%7s %9s %10s %10s %10s %10s %11s\n", "N", "file KB", "real ms",
              "read ms", "replay ms", "ratio", "same calls");
  std::vector<ReplayRow> replayRows;
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "pxbench-machine.reg";
  for (const int n : options.sizes) {
    const int m = paintShopProCount(n);
    pxtest::RegistryTree tree;
    fillTree(tree, n, m);
    const std::string bytes = machineFileOf(n, m);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    pxtest::PluginSession session(std::string("HKCU\\") + kPreviousKey,
                                  kPreviousValue, "C:\\Default");
    session.plugin.start(session.host);
    const auto callsOfOneRun = [&session] {
      pxhost::RegistryHooks registry(session.plugin.module());
      registry.setLogging(false);
      session.plugin.run();
      std::uint64_t calls[4];
      for (int f = 0; f < 4; ++f) {
        calls[f] = registry.count(static_cast<RegistryFunction>(f));
      }
      return std::vector<std::uint64_t>(calls, calls + 4);
    };
    const std::vector<std::uint64_t> realCalls = callsOfOneRun();
    const std::optional<std::string> realPath = session.installPath();
    std::vector<double> reals, reads, replays, ratios;
    std::vector<std::uint64_t> replayCalls;
    std::optional<std::string> replayPath;
    for (int r = 0; r < options.repetitions; ++r) {
      const auto real = [&] {
        reals.push_back(secondsOf([&] { session.plugin.run(); }));
      };
      const auto replay = [&] {
        pxhost::RegistryMachine machine;
        reads.push_back(
            secondsOf([&] { pxhost::readMachineFile(path, machine); }));
        const pxhost::MachineReplay replayed(
            machine, pxhost::runsOn64BitWindows(), {session.plugin.module()});
        replays.push_back(secondsOf([&] { session.plugin.run(); }));
        if (r == 0) {
          replayCalls = callsOfOneRun();
          replayPath = session.installPath();
        }
      };
      if (r % 2) {
        real();
        replay();
      } else {
        replay();
        real();
      }
      ratios.push_back((reads.back() + replays.back()) / reals.back());
      session.host.clearCalls();
    }
    session.plugin.end();
    const bool same = replayCalls == realCalls && replayPath == realPath &&
                      realPath == "C:\\Program Files\\Earlier";
    allMinimal = allMinimal && same;
    replayRows.push_back({n, median(ratios)});
    std::printf("%7d %9.1f %10.3f %10.3f %10.3f %10.3f %11s\n", n,
                bytes.size() / 1024.0, median(reals) * 1e3, median(reads) * 1e3,
                median(replays) * 1e3, median(ratios), same ? "yes" : "NO");
  }
  DeleteFileA(path.c_str());
  return replayRows;
}

void printReplayGoal(const std::vector<ReplayRow>& rows) {
  for (const ReplayRow& row : rows) {
    if (row.n != 10000) continue;
    std::printf(
        "  a machine file replayed, (read + run) / real run at N=%d: %.3f "
        "(goal <= 2.00) %s\n",
        row.n, row.ratio, row.ratio <= 2.0 ? "met" : "MISSED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (options.replayOnly) {
    bool same = true;
    const std::vector<ReplayRow> rows = measureReplay(options, same);
    std::printf("\nGoals\n");
    printReplayGoal(rows);
    return same ? 0 : 1;
  }

  const auto printDiskGoals = [](const std::vector<DiskRow>& diskRows) {
    for (const DiskRow& row : diskRows) {
      if (row.n != 1000 && row.n != 10000) continue;
      std::printf(
          "  the disk as a witness, %s, run/floor at N=%d: %.3f (goal "
          "<= 1.10) %s\n",
          row.arm64 ? "ARM64 Windows" : "x64 Windows", row.n, row.ratio,
          row.ratio <= 1.10 ? "met" : "MISSED");
    }
  };
  if (options.diskOnly) {
    bool minimal = true;
    const std::vector<DiskRow> diskRows = measureDisk(options, minimal);
    std::printf("\nGoals\n");
    printDiskGoals(diskRows);
    std::printf(
        "  registry and file calls the floor's, probes at their "
        "minimum: %s\n",
        minimal ? "yes" : "NO");
    return minimal ? 0 : 1;
  }

  if (options.dllBytes >= 0) {
    std::printf(
        "pxPSPlugin.dll: %ld bytes (%.1f KB), gzip -9: %ld bytes "
        "(%.1f KB)\n\n",
        options.dllBytes, options.dllBytes / 1024.0, options.gzipBytes,
        options.gzipBytes / 1024.0);
  }
  std::printf(
      "Timing: medians of %d interleaved repetitions "
      "(QueryPerformanceCounter); run/flr is the median of the "
      "repetitions' own ratios\n",
      options.repetitions);
  std::printf("%7s %5s %10s %10s %9s %11s %11s\n", "N", "PSP", "run ms",
              "floor ms", "run/flr", "run us/key", "flr us/key");
  struct Row {
    int n;
    Timing timing;
    Counts counts;
  };
  std::vector<Row> rows;
  for (const int n : options.sizes) {
    const int m = paintShopProCount(n);
    pxtest::RegistryTree tree;
    fillTree(tree, n, m);
    pxtest::PluginSession session(std::string("HKCU\\") + kPreviousKey,
                                  kPreviousValue, "C:\\Default");
    session.plugin.start(session.host);
    const Timing timing = time(session, options.repetitions, floorRun);
    rows.push_back({n, timing, count(session, n, m)});
    session.plugin.end();
    const double keys = n + m;
    std::printf("%7d %5d %10.3f %10.3f %9.3f %11.2f %11.2f\n", n, m,
                timing.run * 1e3, timing.floor * 1e3, timing.ratio,
                timing.run * 1e6 / keys, timing.floor * 1e6 / keys);
  }

  std::printf("\nCalls and heap per run (registry calls: run/minimum)\n");
  std::printf("%7s %11s %11s %11s %11s %10s %8s %11s %8s\n", "N", "opens",
              "enums", "queries", "closes", "host calls", "allocs",
              "allocs/cand", "peak KB");
  bool allMinimal = true;
  for (const Row& row : rows) {
    const Counts& c = row.counts;
    std::string cells[4];
    for (int f = 0; f < 4; ++f) {
      cells[f] = versus(c.registry[f], c.minimum[f]);
      allMinimal = allMinimal && c.registry[f] == c.minimum[f];
    }
    char host[32];
    std::snprintf(host, sizeof host, "%zu=%zux2+%zu+1%s", c.hostCalls,
                  c.hostReads, c.hostQueries, c.readsInPairs ? "" : "!");
    allMinimal = allMinimal && c.readsInPairs &&
                 c.hostCalls == pxps::hostCallsOfAPlainRun();
    std::printf("%7d %11s %11s %11s %11s %10s %8llu %11.2f %8.1f\n", row.n,
                cells[0].c_str(), cells[1].c_str(), cells[2].c_str(),
                cells[3].c_str(), host,
                static_cast<unsigned long long>(c.allocations),
                static_cast<double>(c.allocations) / c.candidates,
                c.peakBytes / 1024.0);
    if (c.boxes != 0 || c.installPath != "C:\\Program Files\\Earlier") {
      std::printf("        unexpected outcome: %zu boxes, InstallPath %s\n",
                  c.boxes, c.installPath.c_str());
      allMinimal = false;
    }
  }
  std::printf(
      "host calls: 3 parameters read and expanded (6 reads, each a size "
      "query and a fill), 4 optional ones absent (a size query each) and one "
      "write; candidates: N + PSP + Default + PreviousInstall\n");

  std::vector<TodaysRow> todaysRows;
  for (const Asked asked :
       {Asked::kToday, Asked::kEveryItem, Asked::kEveryItemAndLists}) {
    for (const TodaysRow& row :
         measureTodaysSearch(options, allMinimal, asked)) {
      todaysRows.push_back(row);
    }
  }
  const std::vector<ReplayRow> replayRows = measureReplay(options, allMinimal);
  const std::vector<DiskRow> diskRows = measureDisk(options, allMinimal);

  // The goals: at most 1.10 times the floor at 1,000 and 10,000 keys, and
  // per key at 10,000 within 1.3 times per key at 1,000.
  const auto rowOf = [&rows](int n) -> const Row* {
    for (const Row& row : rows) {
      if (row.n == n) return &row;
    }
    return nullptr;
  };
  std::printf("\nGoals\n");
  for (const int n : {1000, 10000}) {
    if (const Row* row = rowOf(n)) {
      const double ratio = row->timing.ratio;
      std::printf("  run/floor at N=%d: %.3f (goal <= 1.10) %s\n", n, ratio,
                  ratio <= 1.10 ? "met" : "MISSED");
    }
  }
  if (const Row* thousand = rowOf(1000)) {
    if (const Row* tenThousand = rowOf(10000)) {
      const auto perKey = [](const Row& row) {
        return row.timing.run / (row.n + paintShopProCount(row.n));
      };
      const double growth = perKey(*tenThousand) / perKey(*thousand);
      std::printf("  run per key, N=10000 / N=1000: %.3f (goal <= 1.30) %s\n",
                  growth, growth <= 1.30 ? "met" : "MISSED");
    }
  }
  for (const TodaysRow& row : todaysRows) {
    if (row.n != 1000 && row.n != 10000) continue;
    std::printf("  %s, %s, run/floor at N=%d: %.3f (goal <= 1.10) %s\n",
                kAskedLabels[static_cast<int>(row.asked)],
                row.x64 ? "x64" : "x86", row.n, row.ratio,
                row.ratio <= 1.10 ? "met" : "MISSED");
  }
  printReplayGoal(replayRows);
  printDiskGoals(diskRows);
  std::printf("  registry and host calls at their minimum: %s\n",
              allMinimal ? "yes" : "NO");
  return allMinimal ? 0 : 1;
}
