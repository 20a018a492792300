#pragma once
// The editors that record nothing in the registry (kFoldersOnDisk): each is
// a candidate when its default folder is on the disk.

#include "candidates/editor_search.h"

namespace pxps {

// Appends, in the table's order, the folder of each such editor the search
// asks for that is on the disk. A failure while one is looked for ends in
// its box, and the next is looked for. A folder that host could not be
// given exactly is none, as for every editor.
void appendFoldersOnDisk(const EditorSearch& search, const HostText& host,
                         CandidateList& candidates,
                         SearchObserver* observer = nullptr);

}  // namespace pxps
