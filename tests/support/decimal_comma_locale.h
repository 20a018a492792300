#pragma once
// Puts the C runtime in a locale whose decimal mark is a comma, as a host
// may do, and restores the previous locale afterwards. The runtime is
// msvcrt, which the test program shares with the shipped DLL.

#include <clocale>
#include <cstring>
#include <string>

namespace pxtest {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"German", "de-DE", "German_Germany.1252", "de_DE",
                             "French", "fr-FR"}) {
      if (std::setlocale(LC_ALL, name) && active()) return;
    }
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Whether the comma really is the decimal mark now; without it a test
  // proves nothing.
  bool active() const {
    return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  }

 private:
  std::string previous_;
};

}  // namespace pxtest
