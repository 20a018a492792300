#pragma once
// Watches a module's looks at the disk: its imports of the wide file
// functions it probes with are redirected to versions that log each call,
// count the files it opens and closes, and can answer a call with a failure
// instead. The module's run-time lookup of IsWow64Process2 can be answered
// too, for an ARM64 Windows or any other.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/active_hooks.h"
#include "host/import_redirect.h"

namespace pxhost {

enum class FileFunction {
  kGetAttributes,
  kCreateFile,
  kReadFile,
  kCloseHandle
};

const char* nameOf(FileFunction function);

struct FileCall {
  FileFunction function;
  std::wstring path;  // asked about, opened, or read from or closed
  bool succeeded = false;
  DWORD error = ERROR_SUCCESS;  // the last error a failure left
  // What an open asked for: access, sharing, disposition, flags.
  DWORD access = 0, share = 0, disposition = 0, flags = 0;
  DWORD bytesAsked = 0;  // of a read
};

class FileHooks {
 public:
  explicit FileHooks(HMODULE module);
  FileHooks(const FileHooks&) = delete;
  FileHooks& operator=(const FileHooks&) = delete;

  // Asked before every call but a close is made; an error returned is the
  // call's failure (with that last error) and the real function is not
  // called.
  using Injector = std::function<std::optional<DWORD>(const FileCall&)>;
  void setInjector(Injector injector) { injector_ = std::move(injector); }

  // The native processor the module's IsWow64Process2 answers
  // (IMAGE_FILE_MACHINE_ARM64, say); nothing for the real answer.
  void setNativeMachine(std::optional<USHORT> machine) {
    nativeMachine_ = machine;
  }

  // Keep the per-call log (off, only counting, for timed runs).
  void setLogging(bool on) { logging_ = on; }
  const std::vector<FileCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  std::uint64_t count(FileFunction function) const;
  // Files opened through the module and not yet closed.
  std::size_t openFiles() const { return openFiles_.size(); }

 private:
  static DWORD WINAPI getAttributes(LPCWSTR path);
  static HANDLE WINAPI createFile(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags,
                                  HANDLE templateFile);
  static BOOL WINAPI readFile(HANDLE file, LPVOID buffer, DWORD size,
                              LPDWORD read, LPOVERLAPPED overlapped);
  static BOOL WINAPI closeHandle(HANDLE handle);
  static FARPROC WINAPI getProcAddress(HMODULE module, LPCSTR name);
  static BOOL WINAPI isWow64Process2(HANDLE process, USHORT* processMachine,
                                     USHORT* nativeMachine);

  std::optional<DWORD> injected(const FileCall& call) const;
  void record(FileCall call);

  ActiveHooks<FileHooks> active_{this};
  Injector injector_;
  std::optional<USHORT> nativeMachine_;
  bool logging_ = true;
  std::vector<FileCall> calls_;
  std::uint64_t counts_[4] = {};
  std::map<HANDLE, std::wstring> openFiles_;
  // Last, so the redirections are undone before anything they use goes.
  std::unique_ptr<ImportRedirect> getAttributes_, createFile_, readFile_,
      closeHandle_, getProcAddress_;
};

}  // namespace pxhost
