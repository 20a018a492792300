#pragma once
// Read-only access to the registry through its ANSI functions, with every
// opened key owned by a handle that closes it on every path.

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pxps {

// The predefined roots sit at the top of the handle range, where the
// platform never puts a key it opens.
inline bool isPredefinedRoot(HKEY key) noexcept {
  return reinterpret_cast<ULONG_PTR>(key) >=
         reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT);
}

// Owns one opened registry key. Opening the empty path under a predefined
// root hands back the root itself: that handle belongs to the process and
// is held here without ever being closed.
class UniqueHkey {
 public:
  UniqueHkey() = default;
  ~UniqueHkey() { reset(); }
  UniqueHkey(UniqueHkey&& other) noexcept : key_(other.release()) {}
  UniqueHkey& operator=(UniqueHkey&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = other.release();
    }
    return *this;
  }
  UniqueHkey(const UniqueHkey&) = delete;
  UniqueHkey& operator=(const UniqueHkey&) = delete;

  HKEY get() const noexcept { return key_; }
  explicit operator bool() const noexcept { return key_ != nullptr; }

  // Closes any key held and hands out the slot for an out-parameter.
  HKEY* put() noexcept {
    reset();
    return &key_;
  }
  HKEY release() noexcept {
    HKEY key = key_;
    key_ = nullptr;
    return key;
  }
  void reset() noexcept {
    if (key_ && !isPredefinedRoot(key_)) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// Names and values are read through one fixed buffer of this many bytes
// (key names of up to 511 characters and their NUL).
inline constexpr DWORD kRegistryBufferSize = 512;
using RegistryBuffer = std::array<char, kRegistryBufferSize>;

// What the registry answered a call: its result code and, for a value, the
// size it answered (for ERROR_MORE_DATA the size the data needs). Only
// those who explain a search ask for it.
struct RegistryAnswer {
  LONG code = ERROR_SUCCESS;
  DWORD size = 0;
};

// Opens parent\path for reading, in the given view of HKEY_LOCAL_MACHINE (0
// for the module's own, KEY_WOW64_64KEY for the 64-bit one). An empty
// handle means the key is absent or may not be read: an expected outcome,
// never a failure.
UniqueHkey openKeyForReading(HKEY parent, const char* path, REGSAM view = 0,
                             RegistryAnswer* answer = nullptr);

// The name of the index-th sub-key, or nothing once enumeration ends, for
// whatever reason. The buffer's size is given afresh for every call.
std::optional<std::string> enumerateSubKeyName(
    HKEY key, DWORD index, RegistryBuffer& buffer,
    RegistryAnswer* answer = nullptr);

// A value's data taken as text: up to its first NUL, never beyond the bytes
// the query returned, whatever the value's type. Nothing when the value is
// absent or its data does not fit in the buffer.
std::optional<std::string> queryValueText(HKEY key, const char* valueName,
                                          RegistryBuffer& buffer,
                                          RegistryAnswer* answer = nullptr);

// The same text seen in the buffer, valid until the buffer is used again:
// for a caller that builds a text of its own around it and need not copy
// it first.
std::optional<std::string_view> queryValueInBuffer(
    HKEY key, const char* valueName, RegistryBuffer& buffer,
    RegistryAnswer* answer = nullptr);

}  // namespace pxps
