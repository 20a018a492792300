#pragma once
// Read-only looks at the disk, through the wide-character file functions:
// whether a file or folder is there, and which processor a program file is
// built for. Each look asks only what its answer needs, shares the file
// with every other opener and opens nothing but the path it is given.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pxps {

// Whether a path may be looked at at all: an absolute path on a drive
// letter ("C:\..."). A server's share (\\server\share), the device and
// long-path forms (\\?\, \\.\) and relative paths never are: an installer
// that runs elevated must not reach a server that a per-user value names.
// Rules on the text alone; it does not rule on whether the path exists.
bool isProbeablePath(std::wstring_view path);

// What the disk answered. Only "not there" is evidence of absence; any
// other failure (access denied, a device not ready) says nothing.
enum class DiskAnswer : std::uint8_t {
  kPresent,
  kMissing,
  kUnanswered,  // the look failed for another reason: nothing is known
};

// Whether path names a file that is not a folder (`folder` false), or a
// folder. One GetFileAttributesW call.
DiskAnswer probePath(const wchar_t* path, bool folder);

// The processor a program file's PE header names, from its first
// kilobyte; kUnknown when it cannot be read or is no PE image.
enum class ProgramMachine : std::uint8_t { kUnknown, kX86, kX64, kArm64 };

ProgramMachine probeProgramMachine(const wchar_t* path);

// The processor a PE header names, from a file's first bytes.
ProgramMachine machineOfHeader(const unsigned char* bytes, std::size_t size);

}  // namespace pxps
