#!/bin/sh
# Installs what the build needs on Debian, once: the MinGW-w64 i686 cross
# compilers (both thread models), Wine for 64-bit Windows with its 32-bit
# half (the tests' prefix is a 64-bit one running 32-bit programs), CMake,
# zip and unzip for the release archive, clang-format for CI's check of the
# sources, clang with lld for the test host built to MSVC's conventions, and
# NSIS (makensis, Unicode) for the example installer the tests build and run,
# and the locales' sources, from which the build makes the locales the
# code-page tests run Wine in (scripts/make-locales.sh).
# A second run only checks and returns.
set -eu
have() { command -v "$1" >/dev/null 2>&1; }
if have i686-w64-mingw32-g++-win32 && have i686-w64-mingw32-g++-posix &&
   have wine && have cmake && have make && have zip && have unzip &&
   have clang-format && have clang && have lld-link && have makensis &&
   have localedef && [ -d /usr/share/i18n/locales ] &&
   dpkg -s wine32:i386 >/dev/null 2>&1 && dpkg -s wine64 >/dev/null 2>&1 &&
   [ -d /usr/src/googletest ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages; run as root (or install g++-mingw-w64-i686 wine wine32:i386 wine64 cmake make zip unzip googletest clang-format clang lld nsis locales)" >&2
  exit 1
fi
dpkg --add-architecture i386
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  g++-mingw-w64-i686 wine wine32:i386 wine64 cmake make zip unzip googletest \
  clang-format clang lld nsis locales >/dev/null
