#include "host/file_hooks.h"

#include <algorithm>
#include <cstring>

namespace pxhost {

const char* nameOf(FileFunction function) {
  switch (function) {
    case FileFunction::kGetAttributes:
      return "GetFileAttributesW";
    case FileFunction::kCreateFile:
      return "CreateFileW";
    case FileFunction::kReadFile:
      return "ReadFile";
    case FileFunction::kCloseHandle:
      return "CloseHandle";
  }
  return "?";
}

FileHooks::FileHooks(HMODULE module) {
  const auto redirect = [module](const char* name, auto* replacement) {
    return std::make_unique<ImportRedirect>(
        module, "kernel32.dll", name, reinterpret_cast<void*>(replacement));
  };
  getAttributes_ = redirect("GetFileAttributesW", &getAttributes);
  createFile_ = redirect("CreateFileW", &createFile);
  readFile_ = redirect("ReadFile", &readFile);
  closeHandle_ = redirect("CloseHandle", &closeHandle);
  getProcAddress_ = redirect("GetProcAddress", &getProcAddress);
}

std::uint64_t FileHooks::count(FileFunction function) const {
  return counts_[static_cast<int>(function)];
}

std::optional<DWORD> FileHooks::injected(const FileCall& call) const {
  return injector_ ? injector_(call) : std::nullopt;
}

void FileHooks::record(FileCall call) {
  ++counts_[static_cast<int>(call.function)];
  if (logging_) calls_.push_back(std::move(call));
}

DWORD WINAPI FileHooks::getAttributes(LPCWSTR path) {
  FileHooks& hooks = ActiveHooks<FileHooks>::serving();
  FileCall call{FileFunction::kGetAttributes, path ? path : L""};
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (const auto error = hooks.injected(call)) {
    SetLastError(*error);
  } else {
    attributes =
        hooks.getAttributes_->originalAs<decltype(&GetFileAttributesW)>()(path);
  }
  const DWORD error = GetLastError();
  call.succeeded = attributes != INVALID_FILE_ATTRIBUTES;
  if (!call.succeeded) call.error = error;
  hooks.record(std::move(call));
  SetLastError(error);
  return attributes;
}

HANDLE WINAPI FileHooks::createFile(LPCWSTR path, DWORD access, DWORD share,
                                    LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags,
                                    HANDLE templateFile) {
  FileHooks& hooks = ActiveHooks<FileHooks>::serving();
  FileCall call{FileFunction::kCreateFile, path ? path : L""};
  call.access = access;
  call.share = share;
  call.disposition = disposition;
  call.flags = flags;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (const auto error = hooks.injected(call)) {
    SetLastError(*error);
  } else {
    file = hooks.createFile_->originalAs<decltype(&CreateFileW)>()(
        path, access, share, security, disposition, flags, templateFile);
  }
  const DWORD error = GetLastError();
  call.succeeded = file != INVALID_HANDLE_VALUE;
  if (call.succeeded) {
    hooks.openFiles_[file] = call.path;
  } else {
    call.error = error;
  }
  hooks.record(std::move(call));
  SetLastError(error);
  return file;
}

BOOL WINAPI FileHooks::readFile(HANDLE file, LPVOID buffer, DWORD size,
                                LPDWORD read, LPOVERLAPPED overlapped) {
  FileHooks& hooks = ActiveHooks<FileHooks>::serving();
  const auto opened = hooks.openFiles_.find(file);
  FileCall call{FileFunction::kReadFile,
                opened == hooks.openFiles_.end() ? L"" : opened->second};
  call.bytesAsked = size;
  BOOL done = FALSE;
  if (const auto error = hooks.injected(call)) {
    if (read) *read = 0;
    SetLastError(*error);
  } else {
    done = hooks.readFile_->originalAs<decltype(&ReadFile)>()(
        file, buffer, size, read, overlapped);
  }
  const DWORD error = GetLastError();
  call.succeeded = done;
  if (!done) call.error = error;
  hooks.record(std::move(call));
  SetLastError(error);
  return done;
}

// Closes of the files the module opened are logged, never failed; every
// other handle the module closes passes by unseen.
BOOL WINAPI FileHooks::closeHandle(HANDLE handle) {
  FileHooks& hooks = ActiveHooks<FileHooks>::serving();
  const BOOL closed =
      hooks.closeHandle_->originalAs<decltype(&CloseHandle)>()(handle);
  const auto opened = hooks.openFiles_.find(handle);
  if (opened != hooks.openFiles_.end()) {
    FileCall call{FileFunction::kCloseHandle, opened->second, closed != FALSE};
    hooks.openFiles_.erase(opened);
    hooks.record(std::move(call));
  }
  return closed;
}

BOOL WINAPI FileHooks::isWow64Process2(HANDLE, USHORT* processMachine,
                                       USHORT* nativeMachine) {
  FileHooks& hooks = ActiveHooks<FileHooks>::serving();
  // A 32-bit process under WOW64 on the native processor set.
  if (processMachine) *processMachine = IMAGE_FILE_MACHINE_I386;
  if (nativeMachine) *nativeMachine = *hooks.nativeMachine_;
  return TRUE;
}

FARPROC WINAPI FileHooks::getProcAddress(HMODULE module, LPCSTR name) {
  FileHooks& hooks = ActiveHooks<FileHooks>::serving();
  // A name, not an ordinal.
  if (hooks.nativeMachine_ && HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 &&
      std::strcmp(name, "IsWow64Process2") == 0) {
    return reinterpret_cast<FARPROC>(
        reinterpret_cast<void (*)()>(&isWow64Process2));
  }
  return hooks.getProcAddress_->originalAs<decltype(&GetProcAddress)>()(module,
                                                                        name);
}

}  // namespace pxhost
