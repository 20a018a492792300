#include "base/disk_probe.h"

#include <cstring>

#include "base/folder_rule.h"

namespace pxps {
namespace {

// An absence, not a failure to look: the file or a folder on its way is
// not there.
bool isAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The PE header is found through the offset at 0x3C of the MS-DOS header;
// the machine is the first field after the "PE\0\0" signature.
constexpr std::size_t kHeaderBytesRead = 1024;
constexpr std::size_t kPeOffsetAt = 0x3C;

unsigned readLittleEndian(const unsigned char* bytes, std::size_t count) {
  unsigned value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

class UniqueFile {
 public:
  explicit UniqueFile(HANDLE file) noexcept : file_(file) {}
  ~UniqueFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;
  HANDLE get() const noexcept { return file_; }
  explicit operator bool() const noexcept {
    return file_ != INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
};

}  // namespace

bool isProbeablePath(std::wstring_view path) {
  return startsWithDriveRoot(path);
}

DiskAnswer probePath(const wchar_t* path, bool folder) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return isAbsence(GetLastError()) ? DiskAnswer::kMissing
                                     : DiskAnswer::kUnanswered;
  }
  const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return isFolder == folder ? DiskAnswer::kPresent : DiskAnswer::kMissing;
}

ProgramMachine machineOfHeader(const unsigned char* bytes, std::size_t size) {
  if (size < kPeOffsetAt + 4 || bytes[0] != 'M' || bytes[1] != 'Z') {
    return ProgramMachine::kUnknown;
  }
  const std::size_t pe = readLittleEndian(bytes + kPeOffsetAt, 4);
  if (pe > size || size - pe < 6 || std::memcmp(bytes + pe, "PE\0\0", 4)) {
    return ProgramMachine::kUnknown;
  }
  switch (readLittleEndian(bytes + pe + 4, 2)) {
    case IMAGE_FILE_MACHINE_I386:
      return ProgramMachine::kX86;
    case IMAGE_FILE_MACHINE_AMD64:
      return ProgramMachine::kX64;
    case IMAGE_FILE_MACHINE_ARM64:
      return ProgramMachine::kArm64;
  }
  return ProgramMachine::kUnknown;
}

ProgramMachine probeProgramMachine(const wchar_t* path) {
  // Read only, shared with every other opener (the program may be running
  // or being updated), and the file itself: a link there is not followed
  // to wherever it points.
  const UniqueFile file(
      CreateFileW(path, GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                  /*hTemplateFile=*/nullptr));
  if (!file) return ProgramMachine::kUnknown;
  unsigned char header[kHeaderBytesRead];
  DWORD read = 0;
  if (!ReadFile(file.get(), header, sizeof header, &read,
                /*lpOverlapped=*/nullptr)) {
    return ProgramMachine::kUnknown;
  }
  return machineOfHeader(header, read);
}

}  // namespace pxps
