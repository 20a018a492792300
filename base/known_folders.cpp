#include "base/known_folders.h"

#include <shlobj.h>
#include <windows.h>

namespace pxps {
namespace {

// Loaded only for a search that asks for a known folder: an installer that
// never does keeps today's DLLs.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const wchar_t* name) noexcept
      : module_(LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE get() const noexcept { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

bool knownFolderPath(KnownFolder folder, std::wstring& path) {
  // shell32 is a known DLL: it is loaded from the system's own folder,
  // never from wherever the installer runs.
  const LoadedLibrary shell(L"shell32.dll");
  if (!shell.get()) return false;
  using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  const auto getFolderPath = reinterpret_cast<GetFolderPath>(
      reinterpret_cast<void*>(GetProcAddress(shell.get(), "SHGetFolderPathW")));
  wchar_t named[MAX_PATH] = L"";
  if (!getFolderPath ||
      getFolderPath(/*hwnd=*/nullptr, csidlOf(folder), /*hToken=*/nullptr,
                    SHGFP_TYPE_CURRENT, named) != S_OK) {
    return false;
  }
  std::size_t length = 0;
  while (length < MAX_PATH && named[length] != L'\0') ++length;
  while (length > 0 && named[length - 1] == L'\\') --length;
  path.assign(named, length);
  return length > 0;
}

}  // namespace pxps
