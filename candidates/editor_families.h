#pragma once
// The editor families the plug-in knows, one row each: what their
// candidates are called, how Editors names them, the plug-in builds they
// are offered to and the caption of a failed search. Where each records
// its folders is editor_layouts.h, each registration there naming its
// family; the search, the Editors parameter and its box, the name list and
// pxhost all read these rows, so another family is another row.

#include <cstdint>
#include <iterator>

#include "base/enum_set.h"
#include "candidates/plugin_architecture.h"
#include "candidates/ps_plug_dir.h"

#ifndef PXPS_TEST_FAMILY
#define PXPS_TEST_FAMILY 0
#endif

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
  // Record nothing in the registry: each scans a default folder of its
  // own, offered when that folder is on the disk (kFoldersOnDisk).
  kAffinityPhoto,
  kAffinity,
#if PXPS_TEST_FAMILY
  // Only in the tests' build of the module: a family that no code names,
  // to show that a row is all another family needs.
  kTestEditor,
#endif
  kCount  // not a family: the number of them
};

struct EditorFamilyRow {
  EditorFamily family;
  // The name its candidates are given, which the order of preference
  // reads; also how Editors names the family (ASCII letter case ignored)
  // and how its box lists it.
  const char* candidateName;
  // Another way Editors may name it, or nullptr.
  const char* otherSpelling;
  ArchitectureSet offeredTo;
  // Caption of the box for a failure of a whole search of one of its
  // registrations.
  const char* searchCaption;
  // The family whose registrations are read to find this one's folders:
  // itself, or for Adobe's shared folder Photoshop.
  EditorFamily foundWith;
};

// The builds of a family that no source names an ARM64 build of: an ARM64
// plug-in has no place in it. Photoshop's ARM64 builds are told from its
// x64 ones by their program file (ProgramRecord, editor_layouts.h).
inline constexpr ArchitectureSet kX86AndX64 = [] {
  ArchitectureSet set = ArchitectureSet::of(PluginArchitecture::kX86);
  set.add(PluginArchitecture::kX64);
  return set;
}();

// In the enum's order, which is the order Editors' box lists them in.
inline constexpr EditorFamilyRow kEditorFamilies[] = {
    {EditorFamily::kPhotoshop, kPhotoshopName, nullptr, everyArchitecture(),
     "C++ Exception: GetPhotoshopDirectories", EditorFamily::kPhotoshop},
    {EditorFamily::kPhotoshopElements, "Photoshop Elements", nullptr,
     kX86AndX64, "C++ Exception: GetPhotoshopElementsDirectories",
     EditorFamily::kPhotoshopElements},
    {EditorFamily::kPaintShopPro, "Paint Shop Pro", "PaintShop Pro", kX86AndX64,
     "C++ Exception: GetPSPDirectories", EditorFamily::kPaintShopPro},
    {EditorFamily::kPhotoshopSharedFolder, kPhotoshopSharedFolderName, nullptr,
     everyArchitecture(), "C++ Exception: Photoshop Shared Folder",
     EditorFamily::kPhotoshop},
    {EditorFamily::kPhotoLine, "PhotoLine", nullptr, kX86AndX64,
     "C++ Exception: GetPhotoLineDirectories", EditorFamily::kPhotoLine},
    {EditorFamily::kPhotoPlus, "PhotoPlus", nullptr, kX86AndX64,
     "C++ Exception: GetPhotoPlusDirectories", EditorFamily::kPhotoPlus},
    {EditorFamily::kAffinityPhoto, "Affinity Photo", nullptr,
     ArchitectureSet::of(PluginArchitecture::kX64),
     "C++ Exception: Affinity Photo", EditorFamily::kAffinityPhoto},
    {EditorFamily::kAffinity, "Affinity", nullptr,
     ArchitectureSet::of(PluginArchitecture::kX64), "C++ Exception: Affinity",
     EditorFamily::kAffinity},
#if PXPS_TEST_FAMILY
    {EditorFamily::kTestEditor, "Test Editor", "TestEditor",
     ArchitectureSet::of(PluginArchitecture::kX64),
     "C++ Exception: GetTestEditorDirectories", EditorFamily::kTestEditor},
#endif
};

using FamilySet = EnumSet<EditorFamily, std::size(kEditorFamilies)>;

constexpr bool familyRowsInOrder() {
  std::size_t row = 0;
  for (const EditorFamilyRow& family : kEditorFamilies) {
    if (static_cast<std::size_t>(family.family) != row++) return false;
  }
  return row == static_cast<std::size_t>(EditorFamily::kCount);
}
static_assert(familyRowsInOrder(),
              "one row for each EditorFamily, in the enum's order");

constexpr const EditorFamilyRow& familyRow(EditorFamily family) {
  return kEditorFamilies[static_cast<std::size_t>(family)];
}

constexpr const char* candidateNameOf(EditorFamily family) {
  return familyRow(family).candidateName;
}

}  // namespace pxps
