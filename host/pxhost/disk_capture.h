#pragma once
// What the disk of this machine answers the looks the plug-in's search may
// make, of any architecture and any editor list, asked as the module asks
// them and recorded for a capture.

#include <string>

#include "host/disk_facts.h"

namespace pxhost {

// The program file in a folder a version key records: whether it is there
// and, if so, the processor its header names. A path the module never
// looks at is not asked about.
void recordProgramFile(std::wstring folder, const char* fileName,
                       DiskFacts& facts);

// The folders Windows keeps and, below them, the folder of every editor
// that records nothing in the registry.
void recordFoldersOnDisk(DiskFacts& facts);

}  // namespace pxhost
