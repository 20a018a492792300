#pragma once
// The search for editor plug-in folders: one walk over the layouts of
// editor_layouts.h, as the configuration asks for it.

#include <cstdint>

#include "base/failure_guard.h"
#include "base/host_text.h"
#include "base/windows_machine.h"
#include "candidates/editor_layouts.h"
#include "candidates/ps_plug_dir.h"
#include "candidates/search_observer.h"

namespace pxps {

// What to search for. Without an editor list (`families` empty) the search
// is the classic one, the plug-in's first: Photoshop's PluginPath value and
// Paint Shop Pro's filter folder, nothing else.
struct EditorSearch {
  FamilySet families;  // the families Editors asks for
  PluginArchitecture architecture = PluginArchitecture::kX86;
  // Whether each candidate is given the name people know its editor by.
  bool names = false;
  // What a failure inside one of the search's sections does: its box, and
  // the next section is read; or it ends the whole search, for a caller
  // that tells its host of failures itself.
  FailureReport failures = FailureReport::kInBox;
  // Whether a version whose program file is missing from the folder its
  // key records is dropped.
  bool verifyInstalled = false;
  // Whether Windows runs natively on ARM64, where a 64-bit version's
  // program file tells whether it loads x64 or ARM64 plug-ins. Found by
  // the search itself, for 64-bit plug-ins only.
  bool windowsOnArm64 = false;

  bool classic() const { return families.empty(); }
  bool asksFor(EditorFamily family) const { return families.has(family); }
  // Whether it takes the family's folders: asked for, and offered to the
  // plug-in's architecture. Always inlined: a function of its own would
  // add an unwind table entry, and the module would grow a file block.
  [[gnu::always_inline]] bool takes(EditorFamily family) const {
    return asksFor(family) && familyRow(family).offeredTo.has(architecture);
  }
  bool for64BitPlugin() const { return architectureRow(architecture).is64Bit; }
  // Whether the search asks the disk which processor a 64-bit version's
  // program is built for.
  bool judgesProcessor() const { return windowsOnArm64 && for64BitPlugin(); }
};

// The folders one registration records, in the registry's order; a folder
// that host could not be given exactly is none. A failure
// while one version key is handled ends in a box and the next is read, if
// the registration has a section for this search; any other failure ends in
// a box and the folders found so far are returned. A search whose failures
// are passed on raises them instead.
CandidateList searchRegistration(const EditorRegistration& registration,
                                 const EditorSearch& search,
                                 const HostText& host,
                                 SearchObserver* observer = nullptr);

// The folders of every registration the search asks for, appended in the
// table's order.
void appendEditorFolders(const EditorSearch& search, const HostText& host,
                         CandidateList& candidates,
                         SearchObserver* observer = nullptr);

// Whether the classic search reads the registration.
bool readByClassicSearch(const EditorRegistration& registration);

// The classic search's two halves, under their first names, in
// the 32-bit view, for a host in the ANSI code page.
CandidateList GetPhotoshopDirectories();
CandidateList GetPSPDirectories();

}  // namespace pxps
