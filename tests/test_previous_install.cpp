#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxhost::RegistryCall;
using pxhost::RegistryFunction;
using pxtest::ObservedSession;
using pxtest::RegistryTree;

// What wins whenever no earlier installation is found.
constexpr char kPhotoshopPath[] = "C:\\PS8\\Plug-Ins\\%ProductName%";
constexpr char kRootValueName[] = "PxTestInstallDir";

struct RegistryValue {
  HKEY root;
  const char* path;
  const char* name;
  DWORD type;
  std::string bytes;
};

std::string sz(const std::string& text) { return text + '\0'; }
const std::string kLongest =
    "D:\\" + std::string(pxtest::kLongestFolder - 3, 'a');
std::string dword(DWORD number) {
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

struct PreviousCase {
  const char* name;
  std::string installPathKey;
  std::string installPathLabel;
  std::optional<RegistryValue> value;
  std::string installPath;
  // The key the lookup opens, as "HKCU\Software\PxTest"; none when the key
  // text names no root.
  std::optional<std::string> lookedUp;
  // The lookup's open or query is refused with ERROR_ACCESS_DENIED.
  std::optional<RegistryFunction> denied = std::nullopt;
};

const std::string kUserKey = "HKCU\\Software\\PxTest";
const std::string kMachineKey = "HKLM\\Software\\PxTest";

RegistryValue userValue(DWORD type, const std::string& bytes) {
  return {HKEY_CURRENT_USER, "Software\\PxTest", "InstallDir", type, bytes};
}

// Found under a machine key that a looser reading of the prefix would open.
const RegistryValue kMachineValue{HKEY_LOCAL_MACHINE, "Software\\PxTest",
                                  "InstallDir", REG_SZ, sz("D:\\Machine")};

const PreviousCase kCases[] = {
    {"Directory", kUserKey, "InstallDir", userValue(REG_SZ, sz("D:\\Earlier")),
     "D:\\Earlier", kUserKey},
    // No folder can be the empty text, nor a number (below): as if absent.
    {"EmptyText", kUserKey, "InstallDir", userValue(REG_SZ, sz("")),
     kPhotoshopPath, kUserKey},
    // No installer makes a longer folder; the module's buffer holds 512
    // characters, and data beyond it is not read at all.
    {"LongestFolder", kUserKey, "InstallDir", userValue(REG_SZ, sz(kLongest)),
     kLongest, kUserKey},
    {"LongestFolderWithoutNul", kUserKey, "InstallDir",
     userValue(REG_BINARY, pxtest::utf16Bytes(kLongest)), kLongest, kUserKey},
    {"OneCharacterTooMany", kUserKey, "InstallDir",
     userValue(REG_SZ, sz(kLongest + "d")), kPhotoshopPath, kUserKey},
    {"FarTooLong", kUserKey, "InstallDir",
     userValue(REG_BINARY, pxtest::utf16Bytes("D:\\" + std::string(600, 'e'))),
     kPhotoshopPath, kUserKey},
    {"NumberUpToItsNul", kUserKey, "InstallDir",
     userValue(REG_DWORD, dword(0x00434241)), kPhotoshopPath, kUserKey},
    {"NumberWithoutNul", kUserKey, "InstallDir",
     userValue(REG_DWORD, dword(0x44434241)), kPhotoshopPath, kUserKey},
    {"NumberZero", kUserKey, "InstallDir", userValue(REG_DWORD, dword(0)),
     kPhotoshopPath, kUserKey},
    {"BinaryUpToItsNul", kUserKey, "InstallDir",
     userValue(REG_BINARY, pxtest::utf16Bytes(std::string("D:\\AB\0CD", 8))),
     "D:\\AB", kUserKey},
    {"ReferenceKeptAsStored", kUserKey, "InstallDir",
     userValue(REG_SZ, sz("%ProgramFiles%\\Earlier")),
     "%ProgramFiles%\\Earlier", kUserKey},
    {"ExpandableKeptAsStored", kUserKey, "InstallDir",
     userValue(REG_EXPAND_SZ, sz("%ProgramFiles%\\Earlier")),
     "%ProgramFiles%\\Earlier", kUserKey},
    {"ValueMissing", kUserKey, "OtherName",
     userValue(REG_SZ, sz("D:\\Earlier")), kPhotoshopPath, kUserKey},
    {"KeyMissing", "HKCU\\Software\\PxTest\\Missing", "InstallDir",
     userValue(REG_SZ, sz("D:\\Earlier")), kPhotoshopPath,
     "HKCU\\Software\\PxTest\\Missing"},
    {"KeyMayNotBeOpened", kUserKey, "InstallDir",
     userValue(REG_SZ, sz("D:\\Earlier")), kPhotoshopPath, kUserKey,
     RegistryFunction::kOpenKey},
    {"ValueMayNotBeRead", kUserKey, "InstallDir",
     userValue(REG_SZ, sz("D:\\Earlier")), kPhotoshopPath, kUserKey,
     RegistryFunction::kQueryValue},

    {"MachineKey", kMachineKey, "InstallDir", kMachineValue, "D:\\Machine",
     kMachineKey},
    {"LowerCasePrefix", "hklm\\Software\\PxTest", "InstallDir", kMachineValue,
     kPhotoshopPath, std::nullopt},
    {"LongRootName", "HKEY_LOCAL_MACHINE\\Software\\PxTest", "InstallDir",
     kMachineValue, kPhotoshopPath, std::nullopt},
    {"ForwardSlash", "HKLM/Software\\PxTest", "InstallDir", kMachineValue,
     kPhotoshopPath, std::nullopt},
    {"ShorterThanPrefix", "HKLM", "InstallDir", kMachineValue, kPhotoshopPath,
     std::nullopt},
    {"BareUserRoot", "HKCU\\", kRootValueName,
     RegistryValue{HKEY_CURRENT_USER, "", kRootValueName, REG_SZ,
                   sz("D:\\UserRoot")},
     "D:\\UserRoot", "HKCU"},
    {"ExpandedKey", "HKLM\\Software\\PxTest\\%ProductName%", "InstallDir",
     RegistryValue{HKEY_LOCAL_MACHINE, "Software\\PxTest\\Widget", "InstallDir",
                   REG_SZ, sz("D:\\Widget")},
     "D:\\Widget", "HKLM\\Software\\PxTest\\Widget"},
};

bool isDiscovery(const std::string& path) {
  return path.rfind("HKLM\\Software\\Adobe\\Photoshop", 0) == 0 ||
         path == "HKCU\\Software\\JASC";
}

// Every case has one Photoshop version registered, so a missing earlier
// installation shows as the Photoshop folder winning.
TEST(PreviousInstall, FoundOnlyWhereTheKeyTextNamesItAndAlwaysWins) {
  for (const PreviousCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RegistryTree registry;
    registry.alsoRemoveValue(HKEY_CURRENT_USER, "", kRootValueName);
    registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
    if (c.value) {
      registry.setValue(c.value->root, c.value->path, c.value->name,
                        c.value->type, c.value->bytes);
    }
    ObservedSession session(c.installPathKey, c.installPathLabel,
                            "C:\\Default");
    session.host.setVariable("ProgramFiles", "C:\\Program Files");
    session.host.setVariable("ProductName", "Widget");
    if (c.denied) {
      const std::string key = *c.lookedUp;
      session.registry.setInjector(
          [&c, key](const RegistryCall& call) -> std::optional<LONG> {
            const std::string path = call.function == RegistryFunction::kOpenKey
                                         ? call.keyPath + "\\" + call.argument
                                         : call.keyPath;
            if (call.function == *c.denied && path == key) {
              return ERROR_ACCESS_DENIED;
            }
            return std::nullopt;
          });
    }
    session.startRunEnd();

    EXPECT_EQ(pxtest::installPathWrites(session.host),
              std::vector<std::string>{c.installPath});
    EXPECT_TRUE(session.plugin.boxes().empty());
    EXPECT_EQ(session.registry.openKeys(), 0u);
    for (const RegistryCall& call : session.registry.calls()) {
      if (call.function == RegistryFunction::kCloseKey) {
        EXPECT_NE(call.keyPath, "HKCU") << "a root closed";
        EXPECT_NE(call.keyPath, "HKLM") << "a root closed";
      }
    }
    std::vector<std::string> lookups;
    for (const auto& path : pxtest::openedKeyPaths(session.registry)) {
      if (!isDiscovery(path)) lookups.push_back(path);
    }
    EXPECT_EQ(lookups, c.lookedUp ? std::vector<std::string>{*c.lookedUp}
                                  : std::vector<std::string>{});
  }
}

}  // namespace
