#pragma once
// Read-only access to the registry through its wide-character functions,
// with every opened key owned by a handle that closes it on every path.
// Texts come back as the registry holds them, in UTF-16.

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
  explicit UniqueHkey(HKEY key) noexcept : key_(key) {}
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

// Names and values are read through one fixed buffer of this many
// characters: every key name (at most 255 characters and its NUL) and
// values of up to 1,024 bytes.
inline constexpr DWORD kRegistryBufferLength = 512;
using RegistryBuffer = std::array<wchar_t, kRegistryBufferLength>;

// One of the plug-in's own ASCII names (a table's key or value name),
// widened in place for the wide functions, without allocating.
class WideName {
 public:
  explicit WideName(const char* ascii) noexcept {
    std::size_t i = 0;
    for (; ascii[i] != '\0' && i + 1 < text_.size(); ++i) {
      text_[i] = static_cast<unsigned char>(ascii[i]);
    }
    text_[i] = L'\0';
  }
  const wchar_t* c_str() const noexcept { return text_.data(); }

 private:
  std::array<wchar_t, 128> text_;
};

// What the registry answered one read, in the manner of an expected value:
// the value read or, when there is none, the result code that says why;
// for a value also the size the registry answered (for ERROR_MORE_DATA the
// size the data needs). A missing key or value is an answer like any other,
// never a failure.
template <typename Value>
class RegistryAnswer {
 public:
  // The value, made in place from valueArgs.
  template <typename... ValueArgs>
  static RegistryAnswer found(DWORD size, ValueArgs&&... valueArgs) {
    return RegistryAnswer(ERROR_SUCCESS, size,
                          std::forward<ValueArgs>(valueArgs)...);
  }
  // A value's data, stored with the given type.
  template <typename... ValueArgs>
  static RegistryAnswer foundData(DWORD size, DWORD type,
                                  ValueArgs&&... valueArgs) {
    RegistryAnswer answer(ERROR_SUCCESS, size,
                          std::forward<ValueArgs>(valueArgs)...);
    answer.type_ = type;
    return answer;
  }
  // No value: code says why.
  static RegistryAnswer none(LONG code, DWORD size = 0) {
    return RegistryAnswer(code, size);
  }

  explicit operator bool() const noexcept { return code_ == ERROR_SUCCESS; }
  const Value& operator*() const& noexcept { return value_; }
  Value&& operator*() && noexcept { return std::move(value_); }
  const Value* operator->() const noexcept { return &value_; }
  LONG code() const noexcept { return code_; }
  DWORD size() const noexcept { return size_; }
  // The type a value's data was stored with; REG_NONE for anything else.
  DWORD type() const noexcept { return type_; }

 private:
  template <typename... ValueArgs>
  RegistryAnswer(LONG code, DWORD size, ValueArgs&&... valueArgs)
      : value_(std::forward<ValueArgs>(valueArgs)...),
        code_(code),
        size_(size) {}

  Value value_;  // empty when there is none
  LONG code_;
  DWORD size_;
  DWORD type_ = REG_NONE;
};

// Opens parent\path for reading, in the given view of HKEY_LOCAL_MACHINE (0
// for the module's own, KEY_WOW64_64KEY for the 64-bit one). No key means
// it is absent or may not be read: an expected outcome, never a failure.
RegistryAnswer<UniqueHkey> openKeyForReading(HKEY parent, const wchar_t* path,
                                             REGSAM view = 0);

// The name of the index-th sub-key, or none once enumeration ends, for
// whatever reason. The buffer's size is given afresh for every call.
RegistryAnswer<std::wstring> enumerateSubKeyName(HKEY key, DWORD index,
                                                 RegistryBuffer& buffer);

// A value's data taken as text: up to its first NUL, never beyond the bytes
// the query returned, whatever the value's type (which the answer holds).
// None when the value is absent or its data does not fit in the buffer.
RegistryAnswer<std::wstring> queryValueText(HKEY key, const wchar_t* valueName,
                                            RegistryBuffer& buffer);

// The same text seen in the buffer, valid until the buffer is used again:
// for a caller that builds a text of its own around it and need not copy
// it first.
RegistryAnswer<std::wstring_view> queryValueInBuffer(HKEY key,
                                                     const wchar_t* valueName,
                                                     RegistryBuffer& buffer);

}  // namespace pxps
