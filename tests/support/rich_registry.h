#pragma once
// A registry as a well-used machine might hold it: several Photoshop and
// Paint Shop Pro versions, with the keys that must be passed over between
// them, and the record of an earlier installation.

#include <string>
#include <vector>

#include "host/reference_host.h"
#include "tests/support/registry_tree.h"

namespace pxtest {

void addEditors(RegistryTree& registry);
void addPreviousInstall(RegistryTree& registry);
// Every path a candidate can have on the editors and earlier installation.
std::vector<std::string> richCandidatePaths();
// Twelve Photoshop and eight Paint Shop Pro folders, all of version 7.
void addManyOfOneVersion(RegistryTree& registry);

// The configuration that reads the earlier installation's record.
void configureForRichRegistry(pxhost::ReferenceHost& host);
// The same with DefaultPath missing.
void configureFaultily(pxhost::ReferenceHost& host);

inline constexpr char kRichDefaultPath[] = "C:\\Program Files\\Plugins";
inline constexpr char kEditorsWinner[] =
    "C:\\Program Files\\PSP 9\\Filters\\%ProductName%";
// The Photoshop folder enumerated last.
inline constexpr char kManyOfOneVersionWinner[] =
    "C:\\Sevens\\PS 12\\%ProductName%";
inline constexpr char kPreviousInstallWinner[] =
    "C:\\Program Files\\Earlier Install";

}  // namespace pxtest
