#include "base/host_text.h"

#include <array>

namespace pxps {
namespace {

// UTF-8 and GB18030 hold every character and refuse to be asked for best
// fit or a default character.
bool holdsEveryCharacter(UINT codePage) {
  return codePage == CP_UTF8 || codePage == 54936;
}

int toCodePage(UINT codePage, std::wstring_view text, char* bytes, int size,
               BOOL* usedDefault) {
  const bool everyCharacter = holdsEveryCharacter(codePage);
  return WideCharToMultiByte(
      codePage, everyCharacter ? 0 : WC_NO_BEST_FIT_CHARS, text.data(),
      static_cast<int>(text.size()), bytes, size, /*lpDefaultChar=*/nullptr,
      everyCharacter ? nullptr : usedDefault);
}

}  // namespace

std::optional<std::size_t> HostText::lengthOf(std::wstring_view text) const {
  if (text.size() > kLongestHeld) return std::nullopt;
  if (isUnicode()) {
    // UTF-16 itself, but only whole characters: a lone surrogate half is
    // no character of any file name.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() &&
          IS_LOW_SURROGATE(text[i + 1])) {
        ++i;
      } else if (IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i])) {
        return std::nullopt;
      }
    }
    return text.size();
  }
  if (text.empty()) return 0;
  // Converted there and back: only a text that comes back as it was is held
  // exactly. The flags alone miss a code page's duplicate mappings and
  // UTF-8's replacement of a lone surrogate half.
  std::array<char, kLongestHeld * 4> bytes;
  BOOL usedDefault = FALSE;
  const int length = toCodePage(codePage_, text, bytes.data(),
                                static_cast<int>(bytes.size()), &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::array<wchar_t, kLongestHeld> back;
  const int backLength =
      MultiByteToWideChar(codePage_, 0, bytes.data(), length, back.data(),
                          static_cast<int>(back.size()));
  if (std::wstring_view(back.data(), static_cast<std::size_t>(backLength)) !=
      text) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(length);
}

std::size_t HostText::firstUnheld(std::wstring_view text) const {
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = i + 1 < text.size() && IS_HIGH_SURROGATE(text[i]) &&
                      IS_LOW_SURROGATE(text[i + 1]);
    const std::size_t units = pair ? 2 : 1;
    if (!lengthOf(text.substr(i, units))) return i;
    i += units;
  }
  return std::wstring_view::npos;
}

std::string HostText::bytesOf(std::wstring_view text) const {
  if (text.empty()) return {};
  const UINT codePage = bytesCodePage();
  const int length = toCodePage(codePage, text, nullptr, 0, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) toCodePage(codePage, text, bytes.data(), length, nullptr);
  return bytes;
}

std::wstring HostText::wideOf(std::string_view bytes) const {
  if (bytes.empty()) return {};
  const UINT codePage = bytesCodePage();
  const int size = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  }
  return wide;
}

}  // namespace pxps
