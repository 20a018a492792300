#include <gtest/gtest.h>
#include <windows.h>

#include <limits>
#include <string>
#include <vector>

#include "candidates/editor_search.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_discovery.h"

namespace {

using pxhost::RegistryFunction;
using pxtest::Found;
using pxtest::kProductSuffix;
using pxtest::RegistryTree;

const std::string kPhotoshopKey = "Software\\Adobe\\Photoshop";
constexpr float kInf = std::numeric_limits<float>::infinity();

void setPluginPath(RegistryTree& registry, const std::string& version,
                   DWORD type, const std::string& bytes) {
  registry.setValue(HKEY_LOCAL_MACHINE, kPhotoshopKey + "\\" + version,
                    "PluginPath", type, bytes);
}

// Names are listed in the order the registry enumerates them: by name,
// without regard to case.
const pxtest::DiscoveryCase kPhotoshopCases[] = {
    {"no Photoshop key",
     [](RegistryTree& r) { r.addKey(HKEY_LOCAL_MACHINE, "Software\\Adobe"); },
     {}},
    {"no version keys",
     [](RegistryTree& r) { r.addKey(HKEY_LOCAL_MACHINE, kPhotoshopKey); },
     {}},
    {"two versions sharing one folder",
     [](RegistryTree& r) {
       r.addPhotoshop("6.0", "C:\\PS\\Plug-Ins");
       r.addPhotoshop("7.0", "C:\\PS\\Plug-Ins");
     },
     {{6.0f, "C:\\PS\\Plug-Ins" + kProductSuffix},
      {7.0f, "C:\\PS\\Plug-Ins" + kProductSuffix}}},
    {"version keys without a readable PluginPath between good ones",
     [](RegistryTree& r) {
       r.addPhotoshop("5.0", "C:\\PS5");
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshopKey + "\\5.5", "Path",
                   "C:\\PS55");
       r.addKey(HKEY_LOCAL_MACHINE, kPhotoshopKey + "\\6.0\\PluginPath");
       r.addPhotoshop("7.0", "C:\\PS7");
     },
     {{5.0f, "C:\\PS5" + kProductSuffix}, {7.0f, "C:\\PS7" + kProductSuffix}}},
    {"folders up to the longest and data over the buffer",
     [](RegistryTree& r) {
       const std::string longest = "C:\\" + std::string(244, 'a');
       setPluginPath(r, "1", REG_SZ, longest + '\0');
       // No NUL: the text is all the data and nothing past it.
       setPluginPath(r, "2", REG_BINARY, pxtest::utf16Bytes(longest));
       setPluginPath(r, "3", REG_SZ, longest + "c" + '\0');
       setPluginPath(r, "4", REG_SZ, "C:\\" + std::string(509, 'd'));
       setPluginPath(r, "5", REG_BINARY, std::string(4000, 'e'));
       setPluginPath(r, "6", REG_SZ, std::string("C:\\PS6") + '\0');
     },
     {{1.0f, "C:\\" + std::string(244, 'a') + kProductSuffix},
      {2.0f, "C:\\" + std::string(244, 'a') + kProductSuffix},
      {6.0f, "C:\\PS6" + kProductSuffix}}},
    {"data without a NUL after longer data",
     [](RegistryTree& r) {
       r.addPhotoshop("7.0", "C:\\Program Files\\Adobe\\Photoshop 7\\Plug-Ins");
       setPluginPath(r, "8.0", REG_BINARY, pxtest::utf16Bytes("C:\\P8"));
       setPluginPath(r, "9.0", REG_BINARY,
                     pxtest::utf16Bytes(std::string("C:\\P9\0junk", 10)));
     },
     {{7.0f,
       "C:\\Program Files\\Adobe\\Photoshop 7\\Plug-Ins" + kProductSuffix},
      {8.0f, "C:\\P8" + kProductSuffix},
      {9.0f, "C:\\P9" + kProductSuffix}}},
    // An empty folder would put the product's folder at the root of the
    // current drive: with no data, with a lone NUL, or with a NUL first.
    {"paths kept as stored, an empty one is none",
     [](RegistryTree& r) {
       r.addPhotoshop("6.0", "C:\\PS6\\");
       r.addPhotoshop("7.0", "");
       setPluginPath(r, "8.0", REG_SZ, "");
       setPluginPath(r, "8.5", REG_BINARY, std::string("\0C:\\PS85", 7));
       setPluginPath(r, "9.0", REG_EXPAND_SZ,
                     std::string("%ProgramFiles%\\PS9/Plug-Ins") + '\0');
     },
     {{6.0f, "C:\\PS6\\\\%ProductName%"},
      {9.0f, "%ProgramFiles%\\PS9/Plug-Ins" + kProductSuffix}}},
    {"names that are no plain version",
     [](RegistryTree& r) {
       for (const char* name : {" 7.5", "-1", "10.0", "1e39", "8.0 Beta", "CS",
                                "nan", "Settings"}) {
         r.addPhotoshop(name, std::string("C:\\") + name);
       }
     },
     {{7.5f, "C:\\ 7.5" + kProductSuffix},
      {-1.0f, "C:\\-1" + kProductSuffix},
      {10.0f, "C:\\10.0" + kProductSuffix},
      {kInf, "C:\\1e39" + kProductSuffix},
      {8.0f, "C:\\8.0 Beta" + kProductSuffix},
      {0.0f, "C:\\CS" + kProductSuffix},
      {0.0f, "C:\\nan" + kProductSuffix},
      {0.0f, "C:\\Settings" + kProductSuffix}}},
    {"a short name and value, then long ones",
     [](RegistryTree& r) {
       r.addPhotoshop("7", "C:\\7");
       r.addPhotoshop("7.5 " + std::string(200, 'x'),
                      "C:\\" + std::string(240, 'y'));
     },
     {{7.0f, "C:\\7" + kProductSuffix},
      {7.5f, "C:\\" + std::string(240, 'y') + kProductSuffix}}},
    {"Photoshop only for the current user",
     [](RegistryTree& r) {
       r.setString(HKEY_CURRENT_USER, kPhotoshopKey + "\\7.0", "PluginPath",
                   "C:\\PS7");
     },
     {}},
    {"Photoshop for the user and the machine",
     [](RegistryTree& r) {
       r.setString(HKEY_CURRENT_USER, kPhotoshopKey + "\\9.0", "PluginPath",
                   "C:\\User9");
       r.addPhotoshop("7.0", "C:\\Machine7");
     },
     {{7.0f, "C:\\Machine7" + kProductSuffix}}},
    {"a version key that will not open",
     [](RegistryTree& r) {
       r.addPhotoshop("6.0", "C:\\PS6");
       r.addPhotoshop("7.0", "C:\\PS7");
       r.addPhotoshop("8.0", "C:\\PS8");
     },
     {{6.0f, "C:\\PS6" + kProductSuffix}, {8.0f, "C:\\PS8" + kProductSuffix}},
     pxtest::failCalls(RegistryFunction::kOpenKey, "7.0", ERROR_ACCESS_DENIED)},
    {"an enumeration call that fails before the last key",
     [](RegistryTree& r) {
       r.addPhotoshop("6.0", "C:\\PS6");
       r.addPhotoshop("7.0", "C:\\PS7");
       r.addPhotoshop("8.0", "C:\\PS8");
     },
     {{6.0f, "C:\\PS6" + kProductSuffix}},
     pxtest::failCalls(RegistryFunction::kEnumKey, "1", ERROR_MORE_DATA)},
};

TEST(PhotoshopDiscovery, FindsEveryReadablePluginFolderOfTheMachine) {
  pxtest::expectEveryCase(pxps::GetPhotoshopDirectories, "Photoshop",
                          kPhotoshopCases);
}

}  // namespace
