#pragma once
// How the host takes the texts a run hands it. The plug-in holds every text
// in Windows' own UTF-16 from the registry read to the host; the host may
// take them in its ANSI code page (the installer), where not every
// character has a place, or as UTF-16 (a Unicode host), which holds them
// all. The search asks this rule while it makes candidates, so that a
// folder the host could not be given exactly is no candidate at all.
// Where a host's texts are held as bytes (the configuration's), they are in
// its code page: for a Unicode host UTF-8, which holds every character as
// UTF-16 does.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pxps {

class HostText {
 public:
  // A host that takes texts in the ANSI code page the process runs with.
  static HostText ansiCodePage() { return HostText(GetACP()); }
  // A host that takes texts in the given code page (for a host that
  // explains another machine's run).
  static HostText codePage(UINT codePage) { return HostText(codePage); }
  // A host that takes UTF-16 as it is.
  static HostText unicode() { return HostText(kUtf16); }

  bool isUnicode() const { return codePage_ == kUtf16; }
  UINT codePageNumber() const { return codePage_; }

  // The text's length in the host's units (bytes of its code page, or
  // UTF-16 units), or none when the host cannot hold it exactly: a
  // character its code page lacks, one it would only take as a look-alike
  // ("best fit": "u" for "\u00fc", "." for a fullwidth full stop), or half
  // of a surrogate pair. Texts longer than kLongestHeld units are none:
  // no host takes a folder that long.
  std::optional<std::size_t> lengthOf(std::wstring_view text) const;

  // Where the first character the host cannot hold begins, or npos.
  std::size_t firstUnheld(std::wstring_view text) const;

  // The text in the host's code page, without best fit: a character the
  // code page lacks becomes its default character. Meant for texts that
  // lengthOf found held; the ANSI host's own conversion.
  std::string bytesOf(std::wstring_view text) const;

  // A text the host gave, from its bytes, in UTF-16: for reading the
  // registry with it.
  std::wstring wideOf(std::string_view bytes) const;

  static constexpr std::size_t kLongestHeld = 512;

 private:
  static constexpr UINT kUtf16 = 1200;
  explicit HostText(UINT codePage) : codePage_(codePage) {}
  UINT bytesCodePage() const { return isUnicode() ? CP_UTF8 : codePage_; }

  UINT codePage_;
};

}  // namespace pxps
