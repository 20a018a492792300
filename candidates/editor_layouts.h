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

#include "base/known_folders.h"
#include "base/table_rows.h"
#include "candidates/editor_families.h"
#include "candidates/editor_names.h"
#include "candidates/registry_root.h"

namespace pxps {

// How a version key's name gives the version, or tells that the key is no
// version key at all.
enum class VersionNaming : std::uint8_t {
  // Any name, read as a number: "8.0" is 8, "CS" is 0.
  kNumber,
  // kJascProductName (letter case as written), any one character, then
  // the number: "Paint Shop Pro 9" is 9. Shorter names are none.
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

// What a kJascProduct version key's name starts with: JASC's product name.
inline constexpr char kJascProductName[] = "Paint Shop Pro";

struct EditorLayout {
  const char* label;  // for people: the versions that record folders so
  Rows<FolderForm> forms;
  // Whether the classic search (the plug-in's first, without Editors)
  // reads the layout: its first form, and no other.
  bool classic;
};

// Where a version key records its program's folder, and the program file
// in that folder: what the disk is asked when a version's editor may be
// gone, or may be built for another processor.
struct ProgramRecord {
  const char* fileName;
  Rows<FolderForm> forms;  // the first that gives a folder counts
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
  // Caption of the box for a failure while one version key is handled,
  // after which the search goes on with the next one.
  const char* sectionCaption;
  // Whether the classic search has the section too. Its Photoshop search
  // never had one: a failure there ends that search.
  bool classicSection;
  Rows<EditorLayout> layouts;
  const EditorNames* names;
  // Null for an editor whose program file no source names: its versions
  // stand by the registry alone.
  const ProgramRecord* program = nullptr;
};

// For a registration under HKEY_CURRENT_USER that only 32-bit builds read.
inline constexpr float kNo64BitBuild = std::numeric_limits<float>::infinity();

inline constexpr FolderForm kPhotoshopForms[] = {
    {"", "PluginPath"},
    {"PluginPath", ""},
    {"", "ApplicationPath", "Plug-ins"},
    {"ApplicationPath", "", "Plug-ins"},
};
inline constexpr EditorLayout kPhotoshopLayouts[] = {
    {"Photoshop", kPhotoshopForms, true},
};
// Photoshop's own folder (with or without a trailing backslash), as a
// value of the version key or the default value of its sub-key.
inline constexpr FolderForm kPhotoshopProgramForms[] = {
    {"", "ApplicationPath"},
    {"ApplicationPath", ""},
};
inline constexpr ProgramRecord kPhotoshopProgram = {"Photoshop.exe",
                                                    kPhotoshopProgramForms};

inline constexpr FolderForm kPhotoshopElementsForms[] = {
    {"PluginPath", ""},
    {"", "PluginPath"},
};
inline constexpr EditorLayout kPhotoshopElementsLayouts[] = {
    {"Photoshop Elements", kPhotoshopElementsForms, false},
};

inline constexpr FolderForm kJascFilterForms[] = {
    {"ImageProcessingFilter", "Directory1"},
};
// Paint Shop Pro from 8 on, and Corel's before PaintShop Pro X4 and after.
inline constexpr FolderForm kNumberedPlugInsForms[] = {
    {"FileLocations\\PlugIns", "Dir", nullptr, true},
};
inline constexpr EditorLayout kJascLayouts[] = {
    {"Paint Shop Pro 5 to 9", kJascFilterForms, true},
    {"Paint Shop Pro 8, 9", kNumberedPlugInsForms, false},
};

inline constexpr EditorLayout kCorelLayouts[] = {
    {"Paint Shop Pro X to X3", kNumberedPlugInsForms, false},
};

inline constexpr EditorLayout kCorelXLayouts[] = {
    {"PaintShop Pro X4 to X9", kNumberedPlugInsForms, false},
};

inline constexpr FolderForm kPhotoLineForms[] = {
    {"", "PlugInPathNew1"},
    {"", "PlugInPath"},
};
inline constexpr EditorLayout kPhotoLineLayouts[] = {
    {"PhotoLine", kPhotoLineForms, false},
};

inline constexpr FolderForm kPhotoPlusForms[] = {
    {"Directories", "PluginRootDir"},
};
inline constexpr EditorLayout kPhotoPlusLayouts[] = {
    {"PhotoPlus", kPhotoPlusForms, false},
};

#if PXPS_TEST_FAMILY
inline constexpr FolderForm kTestEditorForms[] = {
    {"", "PluginFolder"},
};
inline constexpr EditorLayout kTestEditorLayouts[] = {
    {"Test Editor", kTestEditorForms, false},
};
#endif

// Paint Shop Pro came as a 64-bit build from X6, version 16, on.
inline constexpr float kFirst64BitPaintShopPro = 16.0f;

// In the order the search walks them, which among candidates of one name
// and version decides: the one found later wins.
inline constexpr EditorRegistration kEditorRegistrations[] = {
    {EditorFamily::kPhotoshop, RegistryRoot::kMachine,
     "Software\\Adobe\\Photoshop", VersionNaming::kNumber, 0.0f,
     "C++ Exception: Photoshop Section", false, kPhotoshopLayouts,
     &kPhotoshopNames, &kPhotoshopProgram},
    {EditorFamily::kPhotoshopElements, RegistryRoot::kMachine,
     "Software\\Adobe\\Photoshop Elements", VersionNaming::kNumber, 0.0f,
     "C++ Exception: Photoshop Elements Section", false,
     kPhotoshopElementsLayouts, &kPhotoshopElementsNames},
    {EditorFamily::kPaintShopPro, RegistryRoot::kUser, "Software\\JASC",
     VersionNaming::kJascProduct, kFirst64BitPaintShopPro,
     "C++ Exception: Jasc Section", true, kJascLayouts,
     &kJascPaintShopProNames},
    {EditorFamily::kPaintShopPro, RegistryRoot::kUser,
     "Software\\Corel\\Paint Shop Pro", VersionNaming::kNumber,
     kFirst64BitPaintShopPro, "C++ Exception: Corel Section", true,
     kCorelLayouts, &kCorelPaintShopProNames},
    {EditorFamily::kPaintShopPro, RegistryRoot::kUser,
     "Software\\Corel\\PaintShop Pro", VersionNaming::kCorelX,
     kFirst64BitPaintShopPro, "C++ Exception: Corel Section", true,
     kCorelXLayouts, &kCorelPaintShopProXNames},
    // Its 32-bit and 64-bit builds share the one key.
    {EditorFamily::kPhotoLine, RegistryRoot::kUser,
     "Software\\Computerinsel\\PhotoLine\\Settings",
     VersionNaming::kNoVersionKeys, 0.0f, "C++ Exception: PhotoLine Section",
     false, kPhotoLineLayouts, &kPhotoLineNames},
    // Installers record it for the machine or for the user; the user's
    // record belongs to the 32-bit builds.
    {EditorFamily::kPhotoPlus, RegistryRoot::kMachine,
     "Software\\Serif\\PhotoPlus", VersionNaming::kNumber, 0.0f,
     "C++ Exception: PhotoPlus Section", false, kPhotoPlusLayouts,
     &kPhotoPlusNames},
    {EditorFamily::kPhotoPlus, RegistryRoot::kUser,
     "Software\\Serif\\PhotoPlus", VersionNaming::kNumber, kNo64BitBuild,
     "C++ Exception: PhotoPlus Section", false, kPhotoPlusLayouts,
     &kPhotoPlusNames},
#if PXPS_TEST_FAMILY
    {EditorFamily::kTestEditor, RegistryRoot::kUser,
     "Software\\pxPSPlugin tests\\Test Editor", VersionNaming::kNumber, 0.0f,
     "C++ Exception: Test Editor Section", false, kTestEditorLayouts,
     &kTestEditorNames},
#endif
};

// Adobe's folder for plug-ins that every Photoshop from CC (version 70) on
// loads: offered when such a Photoshop gives a folder, under Common Files
// as Windows records it in the plug-in's view.
struct SharedFolder {
  const char* key;  // under HKEY_LOCAL_MACHINE
  const char* valueName;
  const char* appended;
  float firstVersion;
};

// Where Windows records its Common Files folder.
inline constexpr char kWindowsCurrentVersionKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

inline constexpr SharedFolder kPhotoshopSharedFolder = {
    kWindowsCurrentVersionKey, "CommonFilesDir", "Adobe\\Plug-Ins\\CC", 70.0f};

// An editor that records nothing in the registry and loads plug-ins from a
// default folder below a folder Windows keeps: offered at its version when
// that folder is on the disk, to the architectures its family row names,
// and named in the name list by its family's candidate name.
struct FolderOnDisk {
  EditorFamily family;
  KnownFolder base;
  const wchar_t* below;
  float version;
};

// Affinity Photo 2 is left out: no public source names its default folder.
inline constexpr FolderOnDisk kFoldersOnDisk[] = {
    {EditorFamily::kAffinityPhoto, KnownFolder::kCommonAppData,
     L"Affinity\\Photo\\1.0\\Plugins", 1.0f},
    {EditorFamily::kAffinity, KnownFolder::kUserProfile,
     L".affinity\\Affinity\\3.0\\Plugins", 3.0f},
};

// The row that reads the given layouts. Found at compile time: a search
// that runs past the table's end is no constant, and the build fails.
constexpr const EditorRegistration& registrationReading(
    const EditorLayout* layouts) {
  std::size_t row = 0;
  while (kEditorRegistrations[row].layouts.begin() != layouts) ++row;
  return kEditorRegistrations[row];
}

inline constexpr const EditorRegistration& kPhotoshopRegistration =
    registrationReading(kPhotoshopLayouts);
inline constexpr const EditorRegistration& kJascRegistration =
    registrationReading(kJascLayouts);

}  // namespace pxps
