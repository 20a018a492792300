#pragma once
// The host's one rule for text, pxhost's and the tests'. Inside, every text is
// in the ANSI code page: the installer hands the plug-in its texts so, and the
// plug-in's ANSI registry calls answer so. What comes from outside is converted
// on the way in (an INI file is UTF-8, the command line is taken as the system
// gives it in UTF-16), and a character the code page has no place for is
// refused rather than replaced. What pxhost prints is converted once, on the
// way out, to UTF-8 (UTF-16 to a console window).

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace pxhost {

// The ANSI code page every conversion of the host uses: the process's own,
// or the one a replayed machine was captured with.
unsigned ansiCodePage();
// Makes every later conversion use codePage; false when this Windows has
// no such code page.
bool useAnsiCodePage(unsigned codePage);

struct AnsiConversion {
  std::string text;   // in the ANSI code page
  std::string fault;  // empty when converted; otherwise why not, in words
};

AnsiConversion ansiFromUtf8(const std::string& utf8);
AnsiConversion ansiFromUtf16(const std::wstring& utf16);
// The text in the ANSI code page with each character it has no place for
// written as <U+XXXX>: for naming a text that cannot be taken.
std::string ansiShowingEveryCharacter(const std::wstring& utf16);

std::string utf8FromAnsi(const std::string& ansi);
// UTF-8 from UTF-16, every character as it is: for a text the module holds
// in UTF-16 written where UTF-8 is read (a message, a command line).
std::string utf8FromUtf16(const std::wstring& utf16);

// UTF-16 from the ANSI code page, as the ANSI registry functions take a
// name or a text.
std::wstring utf16FromAnsi(const std::string& ansi);
// UTF-16 from UTF-8; nothing when the bytes are no UTF-8.
std::optional<std::wstring> utf16FromUtf8(const std::string& utf8);
// The text as the ANSI registry functions give it: each character the code
// page lacks as its nearest one (best fit) or its default character.
std::string ansiAsRegistryGivesIt(const std::wstring& utf16);

// A text the module holds in UTF-16, shown in the ANSI code page: every
// character the code page lacks as its default character, never as a
// look-alike.
std::string shownInAnsi(std::wstring_view utf16);

// Whether a file's first bytes are UTF-16, as Notepad's "Unicode" and
// regedit write it: a byte-order mark in either byte order, or none, every
// ASCII character then having a NUL beside it.
bool startsAsUtf16(const std::string& bytes);

// Writes text, in the ANSI code page, to stream in the output encoding.
void writeText(std::FILE* stream, const std::string& ansi);

}  // namespace pxhost
