#include "host/code_page.h"

#include <io.h>
#include <windows.h>

namespace pxhost {
namespace {

std::wstring utf16From(UINT codePage, DWORD flags, const std::string& text,
                       bool* failed = nullptr) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (failed) *failed = length == 0;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(),
                        length);
  }
  return wide;
}

std::string multiByteFrom(UINT codePage, const std::wstring& wide,
                          BOOL* replaced) {
  if (wide.empty()) return {};
  // Only a code page of its own may be asked for a replacement flag; UTF-8
  // has a place for every character and refuses the question.
  const DWORD flags = replaced ? WC_NO_BEST_FIT_CHARS : 0;
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size,
                                         nullptr, 0, nullptr, replaced);
  std::string text(static_cast<std::size_t>(length), '\0');
  if (length > 0) {
    WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length,
                        nullptr, replaced);
  }
  return text;
}

bool ansiIsUtf8() { return ansiCodePage() == CP_UTF8; }

// 0 until a replay chooses one.
unsigned chosenCodePage = 0;

// Calls take(character, codePoint, representable) for each character of
// wide, a surrogate pair being one, until it returns false.
template <class Take>
void eachCharacter(const std::wstring& wide, Take take) {
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() &&
                      IS_LOW_SURROGATE(wide[i + 1]);
    const std::wstring character = wide.substr(i, pair ? 2 : 1);
    BOOL replaced = FALSE;
    multiByteFrom(ansiCodePage(), character, &replaced);
    const unsigned long codePoint = pair ? 0x10000ul +
                                               ((wide[i] - 0xD800ul) << 10) +
                                               (wide[i + 1] - 0xDC00ul)
                                         : static_cast<unsigned long>(wide[i]);
    if (!take(character, codePoint, !replaced)) return;
    i += character.size();
  }
}

std::string codePointText(unsigned long codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04lX", codePoint);
  return text;
}

// The first character of wide that the ANSI code page has no place for, as
// U+XXXX, with its position among the characters.
std::string firstUnrepresentable(const std::wstring& wide) {
  std::string fault = "a character has no place in the ANSI code page";
  std::size_t position = 0;
  eachCharacter(wide, [&](const std::wstring&, unsigned long codePoint,
                          bool representable) {
    ++position;
    if (representable) return true;
    fault = "character " + std::to_string(position) + ", " +
            codePointText(codePoint) +
            ", has no place in the ANSI code page (" +
            std::to_string(ansiCodePage()) +
            "), in which the plug-in gets every text";
    return false;
  });
  return fault;
}

}  // namespace

unsigned ansiCodePage() { return chosenCodePage ? chosenCodePage : GetACP(); }

bool useAnsiCodePage(unsigned codePage) {
  if (!IsValidCodePage(codePage)) return false;
  chosenCodePage = codePage;
  return true;
}

bool startsAsUtf16(const std::string& bytes) {
  return bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0 ||
         (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0'));
}

AnsiConversion ansiFromUtf16(const std::wstring& utf16) {
  if (ansiIsUtf8()) return {multiByteFrom(ansiCodePage(), utf16, nullptr), ""};
  BOOL replaced = FALSE;
  std::string text = multiByteFrom(ansiCodePage(), utf16, &replaced);
  if (replaced) return {"", firstUnrepresentable(utf16)};
  return {std::move(text), ""};
}

std::string ansiShowingEveryCharacter(const std::wstring& utf16) {
  std::string text;
  eachCharacter(utf16, [&](const std::wstring& character,
                           unsigned long codePoint, bool representable) {
    text += representable ? multiByteFrom(ansiCodePage(), character, nullptr)
                          : "<" + codePointText(codePoint) + ">";
    return true;
  });
  return text;
}

AnsiConversion ansiFromUtf8(const std::string& utf8) {
  const std::wstring wide = utf16From(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  if (wide.empty() && !utf8.empty()) {
    return {"", "is not UTF-8 text (save the file as UTF-8)"};
  }
  return ansiFromUtf16(wide);
}

std::string shownInAnsi(std::wstring_view utf16) {
  BOOL replaced = FALSE;
  return multiByteFrom(CP_ACP, std::wstring(utf16),
                       ansiIsUtf8() ? nullptr : &replaced);
}

std::wstring utf16FromAnsi(const std::string& ansi) {
  return utf16From(ansiCodePage(), 0, ansi);
}

std::optional<std::wstring> utf16FromUtf8(const std::string& utf8) {
  bool failed = false;
  std::wstring utf16 = utf16From(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, &failed);
  if (failed) return std::nullopt;
  return utf16;
}

std::string ansiAsRegistryGivesIt(const std::wstring& utf16) {
  return multiByteFrom(ansiCodePage(), utf16, nullptr);
}

std::string utf8FromAnsi(const std::string& ansi) {
  if (ansiIsUtf8()) return ansi;
  return multiByteFrom(CP_UTF8, utf16From(ansiCodePage(), 0, ansi), nullptr);
}

std::string utf8FromUtf16(const std::wstring& utf16) {
  return multiByteFrom(CP_UTF8, utf16, nullptr);
}

void writeText(std::FILE* stream, const std::string& ansi) {
  const HANDLE handle =
      reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console window shows UTF-16 whatever its own code page.
    std::fflush(stream);
    const std::wstring wide = utf16From(ansiCodePage(), 0, ansi);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
    return;
  }
  const std::string utf8 = utf8FromAnsi(ansi);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

}  // namespace pxhost
