#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "candidates/editor_search.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_discovery.h"

namespace {

using pxhost::RegistryCall;
using pxhost::RegistryFunction;
using pxtest::Found;
using pxtest::kProductSuffix;
using pxtest::RegistryTree;

const std::string kJascKey = "Software\\JASC";

void setFilterValue(RegistryTree& registry, const std::string& versionKey,
                    const std::string& name, DWORD type,
                    const std::string& bytes) {
  registry.setValue(HKEY_CURRENT_USER,
                    kJascKey + "\\" + versionKey + "\\ImageProcessingFilter",
                    name, type, bytes);
}

// Names are listed in the order the registry enumerates them: by name,
// without regard to case.
const pxtest::DiscoveryCase kPspCases[] = {
    {"no JASC key", [](RegistryTree&) {}, {}},
    {"no sub-keys",
     [](RegistryTree& r) { r.addKey(HKEY_CURRENT_USER, kJascKey); },
     {}},
    {"one version",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7\\Filters");
     },
     {{7.0f, "C:\\PSP7\\Filters" + kProductSuffix}}},
    {"names of 14, 15 and 16 characters",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro", "C:\\14");
       r.addPaintShopPro("Paint Shop Pro 9", "C:\\16");
       r.addPaintShopPro("Paint Shop Pro9", "C:\\15");
     },
     {{9.0f, "C:\\16" + kProductSuffix}}},
    {"the name test regards case",
     [](RegistryTree& r) {
       r.addPaintShopPro("paint shop pro 8", "C:\\lower");
       r.addPaintShopPro("PAINT SHOP PRO 9", "C:\\upper");
       r.addPaintShopPro("Paint shop Pro 10", "C:\\mixed");
     },
     {}},
    {"any character before the version",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro  9", "C:\\two blanks");
       r.addPaintShopPro("Paint Shop Pro X", "C:\\X");
       r.addPaintShopPro("Paint Shop Pro-8", "C:\\dash");
       r.addPaintShopPro("Paint Shop Pro_7.04", "C:\\underscore");
     },
     {{9.0f, "C:\\two blanks" + kProductSuffix},
      {0.0f, "C:\\X" + kProductSuffix},
      {8.0f, "C:\\dash" + kProductSuffix},
      {static_cast<float>(7.04), "C:\\underscore" + kProductSuffix}}},
    {"other JASC products",
     [](RegistryTree& r) {
       r.addPaintShopPro("Animation Shop 3", "C:\\Animation");
       r.addPaintShopPro("Paint Shop Photo Album 5", "C:\\Album");
       r.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7");
       r.addPaintShopPro("Web Draw 1", "C:\\WebDraw");
     },
     {{7.0f, "C:\\PSP7" + kProductSuffix}}},
    {"version keys without a readable Directory1 between good ones",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 5", "C:\\PSP5");
       r.addKey(HKEY_CURRENT_USER, kJascKey + "\\Paint Shop Pro 6\\Other");
       r.setString(HKEY_CURRENT_USER, kJascKey + "\\Paint Shop Pro 7",
                   "Directory1", "C:\\not in the filter key");
       setFilterValue(r, "Paint Shop Pro 8", "Directory2", REG_SZ,
                      std::string("C:\\PSP8 second") + '\0');
       setFilterValue(r, "Paint Shop Pro 8", "Directory", REG_SZ,
                      std::string("C:\\PSP8") + '\0');
       r.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP9");
     },
     {{5.0f, "C:\\PSP5" + kProductSuffix},
      {9.0f, "C:\\PSP9" + kProductSuffix}}},
    {"folders up to the longest and data over the buffer",
     [](RegistryTree& r) {
       setFilterValue(r, "Paint Shop Pro 1", "Directory1", REG_BINARY,
                      pxtest::utf16Bytes("C:\\" + std::string(244, 'a')));
       setFilterValue(r, "Paint Shop Pro 2", "Directory1", REG_SZ,
                      "C:\\" + std::string(245, 'b') + '\0');
       setFilterValue(r, "Paint Shop Pro 3", "Directory1", REG_BINARY,
                      pxtest::utf16Bytes("C:\\P3"));
       setFilterValue(r, "Paint Shop Pro 4", "Directory1", REG_BINARY,
                      pxtest::utf16Bytes("C:\\" + std::string(600, 'd')));
     },
     {{1.0f, "C:\\" + std::string(244, 'a') + kProductSuffix},
      {3.0f, "C:\\P3" + kProductSuffix}}},
    // An empty folder would put the product's folder at the root of the
    // current drive.
    {"paths kept as stored, an empty one is none",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7\\");
       r.addPaintShopPro("Paint Shop Pro 8", "");
     },
     {{7.0f, "C:\\PSP7\\\\%ProductName%"}}},
    {"a short name and value, then long ones",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 7", "C:\\7");
       r.addPaintShopPro("Paint Shop Pro 7.5 " + std::string(200, 'x'),
                         "C:\\" + std::string(240, 'y'));
     },
     {{7.0f, "C:\\7" + kProductSuffix},
      {7.5f, "C:\\" + std::string(240, 'y') + kProductSuffix}}},
    {"Paint Shop Pro only for the machine",
     [](RegistryTree& r) {
       r.setString(HKEY_LOCAL_MACHINE,
                   kJascKey + "\\Paint Shop Pro 7\\ImageProcessingFilter",
                   "Directory1", "C:\\PSP7");
     },
     {}},
    {"a filter key that will not open",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7");
       r.addPaintShopPro("Paint Shop Pro 8", "C:\\PSP8");
     },
     {{8.0f, "C:\\PSP8" + kProductSuffix}},
     pxtest::failCalls(RegistryFunction::kOpenKey,
                       "Paint Shop Pro 7\\ImageProcessingFilter",
                       ERROR_ACCESS_DENIED)},
    {"an enumeration call that fails before the last key",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7");
       r.addPaintShopPro("Paint Shop Pro 8", "C:\\PSP8");
     },
     {{7.0f, "C:\\PSP7" + kProductSuffix}},
     pxtest::failCalls(RegistryFunction::kEnumKey, "1", ERROR_ACCESS_DENIED)},
};

TEST(PaintShopProDiscovery, FindsTheFilterFolderOfEveryVersionOfTheUser) {
  pxtest::expectEveryCase(pxps::GetPSPDirectories, "Paint Shop Pro", kPspCases);
}

// Ignored names are never looked into; a version key's filter key is opened
// in one step below the JASC key, and only Directory1 is asked for.
TEST(PaintShopProDiscovery, ReadsOnlyTheFilterKeysOfVersionKeys) {
  RegistryTree registry;
  registry.addPaintShopPro("Animation Shop 3", "C:\\Animation");
  registry.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP7");
  const auto run = pxtest::runDiscovery(pxps::GetPSPDirectories);
  std::vector<std::string> reads;
  for (const RegistryCall& call : run.calls) {
    if (call.function == RegistryFunction::kOpenKey ||
        call.function == RegistryFunction::kQueryValue) {
      reads.push_back(call.keyPath + " : " + call.argument);
    }
  }
  EXPECT_EQ(
      reads,
      (std::vector<std::string>{
          "HKCU : Software\\JASC",
          "HKCU\\Software\\JASC : Paint Shop Pro 7\\ImageProcessingFilter",
          "HKCU\\Software\\JASC\\Paint Shop Pro 7\\ImageProcessingFilter "
          ": Directory1"}));
}

}  // namespace
