#pragma once
// The names people know the editors' versions by, as data beside the
// layouts: the name list of a run and the host that explains a run both
// read them here.
//
// A version key's name gives the version for the order of preference; the
// name shown is the product's own ("Adobe Photoshop CC 2015.5" for 100.0),
// which no rule over the number gives, so every known key is listed and
// every other key is shown by a rule of its registration.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/table_rows.h"
#include "candidates/ps_plug_dir.h"

namespace pxps {

struct VersionKeyName {
  const char* key;   // the version key's name, byte for byte
  const char* name;  // shown after the registration's prefix
};

// How a version key that no entry lists is shown after the prefix.
enum class OtherVersionKeys : std::uint8_t {
  kAsWritten,             // the key's name: "CS7"
  kWithoutPointZero,      // the key's name without a trailing ".0": "15"
  kAfterJascProductName,  // what follows JASC's product name and its one
                          // character: "9" of "Paint Shop Pro 9"
  kWithCapitalX,          // the key's name, its "x" written "X": "X6"
  kNothing,               // no version keys: the prefix is the whole name
};

struct EditorNames {
  const char* prefix;
  Rows<VersionKeyName> known;
  OtherVersionKeys others;
  // Before a version key that no entry lists, when that is not the
  // prefix: the products' own names may not share one.
  const char* othersPrefix = nullptr;
};

inline constexpr VersionKeyName kPhotoshopVersionNames[] = {
    {"8.0", "CS"},        {"9.0", "CS2"},         {"10.0", "CS3"},
    {"11.0", "CS4"},      {"12.0", "CS5"},        {"55.0", "CS5.1"},
    {"60.0", "CS6"},      {"70.0", "CC"},         {"80.0", "CC 2014"},
    {"90.0", "CC 2015"},  {"100.0", "CC 2015.5"}, {"110.0", "CC 2017"},
    {"120.0", "CC 2018"}, {"130.0", "CC 2019"},   {"140.0", "2020"},
    {"150.0", "2021"},    {"160.0", "2022"},      {"170.0", "2023"},
    {"180.0", "2024"},    {"190.0", "2025"},      {"200.0", "2026"},
};

inline constexpr VersionKeyName kPhotoshopElementsVersionNames[] = {
    {"16.0", "2018"}, {"17.0", "2019"}, {"18.0", "2020"},
    {"19.0", "2021"}, {"20.0", "2022"}, {"21.0", "2023"},
    {"22.0", "2024"}, {"23.0", "2025"}, {"24.0", "2026"},
};

// As they were sold: "Photo" came with XI and left with X4.
inline constexpr VersionKeyName kCorelPaintShopProVersionNames[] = {
    {"10", "Paint Shop Pro X"},
    {"11", "Paint Shop Pro Photo XI"},
    {"12", "Paint Shop Pro Photo X2"},
    {"12.5", "Paint Shop Pro Photo X2 Ultimate"},
    {"13", "Paint Shop Photo Pro X3"},
};

inline constexpr EditorNames kPhotoshopNames = {
    "Adobe Photoshop ", kPhotoshopVersionNames, OtherVersionKeys::kAsWritten};
inline constexpr EditorNames kPhotoshopElementsNames = {
    "Adobe Photoshop Elements ", kPhotoshopElementsVersionNames,
    OtherVersionKeys::kWithoutPointZero};
inline constexpr EditorNames kJascPaintShopProNames = {
    "Jasc Paint Shop Pro ", {}, OtherVersionKeys::kAfterJascProductName};
inline constexpr EditorNames kCorelPaintShopProNames = {
    "Corel ", kCorelPaintShopProVersionNames, OtherVersionKeys::kAsWritten,
    "Corel Paint Shop Pro "};
// The key itself is the name: "X9", also when written "x9".
inline constexpr EditorNames kCorelPaintShopProXNames = {
    "Corel PaintShop Pro ", {}, OtherVersionKeys::kWithCapitalX};
inline constexpr EditorNames kPhotoLineNames = {
    "PhotoLine", {}, OtherVersionKeys::kNothing};
// No source confirms the X versions' names, so the number stands.
inline constexpr EditorNames kPhotoPlusNames = {
    "Serif PhotoPlus ", {}, OtherVersionKeys::kWithoutPointZero};
#if PXPS_TEST_FAMILY
inline constexpr EditorNames kTestEditorNames = {
    "Test Editor ", {}, OtherVersionKeys::kWithoutPointZero};
#endif

// Fixed, so that an installer can recognise and translate them.
inline constexpr wchar_t kDefaultFolderDisplayName[] = L"Default folder";
inline constexpr wchar_t kEarlierInstallationDisplayName[] =
    L"Earlier installation";
inline constexpr wchar_t kSharedFolderDisplayName[] =
    L"Adobe Photoshop CC and later (shared folder)";

// The name of the folder-th folder (from 1) a version key gave: the second
// and later are told apart by " (folder 2)", " (folder 3)", ...
std::wstring displayNameOf(const EditorNames& names,
                           std::wstring_view versionKey, unsigned folder);

// The name of a line of the list: the fixed texts for the default and an
// earlier installation, the name the search gave every other candidate.
// Valid as long as the candidate.
std::wstring_view lineNameOf(const PSPlugDir& candidate);

}  // namespace pxps
