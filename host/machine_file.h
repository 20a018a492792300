#pragma once
// Reads regedit exports into a RegistryMachine: "Windows Registry Editor
// Version 5.00" files in UTF-16LE with a byte-order mark (as regedit writes
// them) or in UTF-8, and REGEDIT4 files in UTF-8 or the ANSI code page.
// Every value form regedit writes is read ("text", dword:, hex:, hex(N):),
// with line continuations, and [-KEY] and "name"=- deletions.

#include <stdexcept>
#include <string>
#include <vector>

#include "host/registry_machine.h"

namespace pxhost {

// A file that cannot be read or holds a malformed line, said in one line:
// "FILE:LINE: what is wrong".
class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Applies the file's keys, values and deletions on top of what machine
// already holds, so that a later file overrides an earlier one. fileName
// names the file in errors.
void readMachineText(const std::string& bytes, const std::string& fileName,
                     RegistryMachine& machine);
void readMachineFile(const std::string& path, RegistryMachine& machine);

// The machine as regedit exports it: "Windows Registry Editor Version
// 5.00", UTF-16LE with a byte-order mark, CRLF line ends, every key with its
// values; each comment line written after the header.
std::string machineFileBytes(const RegistryMachine& machine,
                             const std::vector<std::wstring>& comments = {});

}  // namespace pxhost
