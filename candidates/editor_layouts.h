#pragma once
// Where the image editors record their plug-in folders, as data: one search
// (editor_search.h) walks it, and a host that explains a run reads it too.
//
// An editor registers each of its versions as a sub-key (a version key) of
// one key, its registration; the version comes from the version key's name.
// Below a version key, each layout names the forms in which a folder may be
// recorded there. Of one layout's forms the first that gives a folder
// counts; every layout of a version key is read, and each numbered folder
// is a candidate of its own.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "candidates/editor_names.h"

namespace pxps {

enum class EditorFamily : std::uint8_t {
  kPhotoshop,
  kPhotoshopElements,
  kPaintShopPro,
  // Adobe's folder that every Photoshop from CC on loads; it has no
  // registration of its own, Photoshop's tells whether it is offered.
  kPhotoshopSharedFolder,
  kPhotoLine,
  kPhotoPlus,
};

// The candidate name each family's folders are given.
const char* candidateNameOf(EditorFamily family);

enum class RegistryRoot : std::uint8_t {
  kMachine,  // HKEY_LOCAL_MACHINE, whose view the plug-in's build decides
  kUser,     // HKEY_CURRENT_USER, which both views share
};

// How a version key's name gives the version, or tells that the key is no
// version key at all.
enum class VersionNaming : std::uint8_t {
  // Any name, read as a number: "8.0" is 8, "CS" is 0.
  kNumber,
  // "Paint Shop Pro" (letter case as written), any one character, then the
  // number: "Paint Shop Pro 9" is 9. Shorter names are none.
  kJascProduct,
  // "X" (either case) directly followed by a number k, for version 10 + k:
  // "X4" is 14.
  kCorelX,
  // No version keys: the registration's key itself records the folder,
  // for version 0.
  kNoVersionKeys,
};

struct FolderForm {
  // Relative to the version key; "" is the version key itself.
  const char* subKey;
  // The value holding the folder; "" is the key's default value.
  const char* valueName;
  // A folder name the recorded folder is the parent of ("Plug-ins"), or
  // nullptr when the recorded folder is the plug-in folder itself.
  const char* appended = nullptr;
  // subKey's sub-keys "0", "1", ... each record a folder; the first number
  // whose key is absent ends them.
  bool numbered = false;
};

struct EditorLayout {
  const char* label;  // for people: the versions that record folders so
  FolderForm forms[4];
  std::uint8_t formCount;
  // How many of the forms, from the first, the search without an editor
  // list reads (the searches of the plug-in's first release); 0 for none.
  std::uint8_t classicForms;
};

struct EditorRegistration {
  EditorFamily family;
  RegistryRoot root;
  const char* key;
  VersionNaming naming;
  // Under HKEY_CURRENT_USER, which holds 32-bit and 64-bit builds alike,
  // the lowest version that came as a 64-bit build: a 64-bit plug-in is no
  // use to the versions below it (kNo64BitBuild: the key is not read for
  // one). Not read for HKEY_LOCAL_MACHINE, whose 64-bit view holds 64-bit
  // builds only.
  float first64BitVersion;
  // Caption of the box for a failure of the whole search.
  const char* searchCaption;
  // Caption of the box for a failure while one version key is handled,
  // after which the search goes on with the next one.
  const char* sectionCaption;
  // Whether the search without an editor list has the section too. Its
  // Photoshop search never had one: a failure there ends that search.
  bool classicSection;
  const EditorLayout* layouts;
  std::uint8_t layoutCount;
  const EditorNames* names;
};

// For a registration under HKEY_CURRENT_USER that only 32-bit builds read.
inline constexpr float kNo64BitBuild = std::numeric_limits<float>::infinity();

inline constexpr EditorLayout kPhotoshopLayouts[] = {
    {"Photoshop",
     {{"", "PluginPath"},
      {"PluginPath", ""},
      {"", "ApplicationPath", "Plug-ins"},
      {"ApplicationPath", "", "Plug-ins"}},
     4,
     1},
};

inline constexpr EditorLayout kPhotoshopElementsLayouts[] = {
    {"Photoshop Elements", {{"PluginPath", ""}, {"", "PluginPath"}}, 2, 0},
};

inline constexpr EditorLayout kJascLayouts[] = {
    {"Paint Shop Pro 5 to 9", {{"ImageProcessingFilter", "Directory1"}}, 1, 1},
    {"Paint Shop Pro 8, 9",
     {{"FileLocations\\PlugIns", "Dir", nullptr, true}},
     1,
     0},
};

inline constexpr EditorLayout kCorelLayouts[] = {
    {"Paint Shop Pro X to X3",
     {{"FileLocations\\PlugIns", "Dir", nullptr, true}},
     1,
     0},
};

inline constexpr EditorLayout kCorelXLayouts[] = {
    {"PaintShop Pro X4 to X9",
     {{"FileLocations\\PlugIns", "Dir", nullptr, true}},
     1,
     0},
};

inline constexpr EditorLayout kPhotoLineLayouts[] = {
    {"PhotoLine", {{"", "PlugInPathNew1"}, {"", "PlugInPath"}}, 2, 0},
};

inline constexpr EditorLayout kPhotoPlusLayouts[] = {
    {"PhotoPlus 6 to 19", {{"Directories", "PluginRootDir"}}, 1, 0},
};

// Paint Shop Pro came as a 64-bit build from X6, version 16, on.
inline constexpr float kFirst64BitPaintShopPro = 16.0f;

// In the order the search walks them, which among candidates of one name
// and version decides: the one found later wins.
inline constexpr EditorRegistration kEditorRegistrations[] = {
    {EditorFamily::kPhotoshop, RegistryRoot::kMachine,
     "Software\\Adobe\\Photoshop", VersionNaming::kNumber, 0.0f,
     "C++ Exception: GetPhotoshopDirectories",
     "C++ Exception: Photoshop Section", false, kPhotoshopLayouts, 1,
     &kPhotoshopNames},
    {EditorFamily::kPhotoshopElements, RegistryRoot::kMachine,
     "Software\\Adobe\\Photoshop Elements", VersionNaming::kNumber, 0.0f,
     "C++ Exception: GetPhotoshopElementsDirectories",
     "C++ Exception: Photoshop Elements Section", false,
     kPhotoshopElementsLayouts, 1, &kPhotoshopElementsNames},
    {EditorFamily::kPaintShopPro, RegistryRoot::kUser, "Software\\JASC",
     VersionNaming::kJascProduct, kFirst64BitPaintShopPro,
     "C++ Exception: GetPSPDirectories", "C++ Exception: Jasc Section", true,
     kJascLayouts, 2, &kJascPaintShopProNames},
    {EditorFamily::kPaintShopPro, RegistryRoot::kUser,
     "Software\\Corel\\Paint Shop Pro", VersionNaming::kNumber,
     kFirst64BitPaintShopPro, "C++ Exception: GetPSPDirectories",
     "C++ Exception: Corel Section", true, kCorelLayouts, 1,
     &kCorelPaintShopProNames},
    {EditorFamily::kPaintShopPro, RegistryRoot::kUser,
     "Software\\Corel\\PaintShop Pro", VersionNaming::kCorelX,
     kFirst64BitPaintShopPro, "C++ Exception: GetPSPDirectories",
     "C++ Exception: Corel Section", true, kCorelXLayouts, 1,
     &kCorelPaintShopProXNames},
    // Its 32-bit and 64-bit builds share the one key.
    {EditorFamily::kPhotoLine, RegistryRoot::kUser,
     "Software\\Computerinsel\\PhotoLine\\Settings",
     VersionNaming::kNoVersionKeys, 0.0f,
     "C++ Exception: GetPhotoLineDirectories",
     "C++ Exception: PhotoLine Section", false, kPhotoLineLayouts, 1,
     &kPhotoLineNames},
    // Installers record it for the machine or for the user; the user's
    // record belongs to the 32-bit builds.
    {EditorFamily::kPhotoPlus, RegistryRoot::kMachine,
     "Software\\Serif\\PhotoPlus", VersionNaming::kNumber, 0.0f,
     "C++ Exception: GetPhotoPlusDirectories",
     "C++ Exception: PhotoPlus Section", false, kPhotoPlusLayouts, 1,
     &kPhotoPlusNames},
    {EditorFamily::kPhotoPlus, RegistryRoot::kUser,
     "Software\\Serif\\PhotoPlus", VersionNaming::kNumber, kNo64BitBuild,
     "C++ Exception: GetPhotoPlusDirectories",
     "C++ Exception: PhotoPlus Section", false, kPhotoPlusLayouts, 1,
     &kPhotoPlusNames},
};

// Adobe's folder for plug-ins that every Photoshop from CC (version 70) on
// loads: offered when such a Photoshop gives a folder, under Common Files
// as Windows records it in the plug-in's view.
struct SharedFolder {
  const char* key;  // under HKEY_LOCAL_MACHINE
  const char* valueName;
  const char* appended;
  float firstVersion;
  const char* caption;  // of the box for a failure while it is made
};

inline constexpr SharedFolder kPhotoshopSharedFolder = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
    "Adobe\\Plug-Ins\\CC", 70.0f, "C++ Exception: Photoshop Shared Folder"};

// The row that reads the given layouts. Found at compile time: a search
// that runs past the table's end is no constant, and the build fails.
constexpr const EditorRegistration& registrationReading(
    const EditorLayout* layouts) {
  std::size_t row = 0;
  while (kEditorRegistrations[row].layouts != layouts) ++row;
  return kEditorRegistrations[row];
}

inline constexpr const EditorRegistration& kPhotoshopRegistration =
    registrationReading(kPhotoshopLayouts);
inline constexpr const EditorRegistration& kJascRegistration =
    registrationReading(kJascLayouts);

}  // namespace pxps
