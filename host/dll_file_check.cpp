#include "host/dll_file_check.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace pxhost {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

const char* machineName(WORD machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
      return "a 64-bit (x64) DLL";
    case IMAGE_FILE_MACHINE_ARM64:
      return "a 64-bit (ARM64) DLL";
    case IMAGE_FILE_MACHINE_IA64:
      return "a 64-bit (Itanium) DLL";
    default:
      return "a DLL for another processor";
  }
}

}  // namespace

std::optional<std::string> whyNotA32BitDll(const std::string& windowsPath) {
  const DWORD attributes = GetFileAttributesA(windowsPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "does not exist";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory, not a DLL";

  std::unique_ptr<std::FILE, FileCloser> file(
      std::fopen(windowsPath.c_str(), "rb"));
  if (!file) return "cannot be read";
  IMAGE_DOS_HEADER dos{};
  if (std::fread(&dos, sizeof dos, 1, file.get()) != 1 ||
      dos.e_magic != IMAGE_DOS_SIGNATURE) {
    return "is not a Windows DLL (no MZ header)";
  }
  // Signature, file header and the optional header's magic word, which
  // tells PE32 from PE32+ whatever the machine field says.
  struct {
    DWORD signature;
    IMAGE_FILE_HEADER header;
    WORD magic;
  } nt{};
  if (std::fseek(file.get(), dos.e_lfanew, SEEK_SET) != 0 ||
      std::fread(&nt, sizeof nt, 1, file.get()) != 1 ||
      nt.signature != IMAGE_NT_SIGNATURE) {
    return "is not a Windows DLL (no PE header)";
  }
  if (nt.header.Machine != IMAGE_FILE_MACHINE_I386) {
    return std::string("is ") + machineName(nt.header.Machine) +
           ", not a 32-bit DLL";
  }
  if (nt.magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    return "is not a valid 32-bit DLL (its optional header is not PE32)";
  }
  if (!(nt.header.Characteristics & IMAGE_FILE_DLL)) {
    return "is a Windows program, not a DLL";
  }
  return std::nullopt;
}

}  // namespace pxhost
