#!/bin/sh
# Builds the shipped DLL twice from the same sources, each copy in its own
# folder and the two folder paths of different lengths, and checks that the
# two DLLs are byte-identical: no time stamp, no build path and no random
# content may reach the file. Run by CTest on the build machine itself.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pxps-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# The sources as they stand (committed or not), without any build tree.
copySources() {
  mkdir -p "$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      (cd "$root" && xargs -0 sh -c \
        'for f; do [ -f "$f" ] && cp --parents "$f" "$0"; done' "$1")
  else
    tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$1" -xf -
  fi
}

buildIn() {
  copySources "$1/src"
  cmake -S "$1/src" -B "$1/build" -DPXPS_MODULE_ONLY=ON \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$1/src/cmake/mingw-i686-win32.cmake" >/dev/null
  cmake --build "$1/build" -j "$(nproc)" >/dev/null
}

first="$work/a"
second="$work/second-build-in-a-folder-with-a-much-longer-path"
buildIn "$first"
buildIn "$second"

dll=build/pxPSPlugin.dll
sha256sum "$first/$dll" "$second/$dll" | sed "s|$work/||"
if cmp -s "$first/$dll" "$second/$dll"; then
  echo "reproducible: the two builds are byte-identical"
  exit 0
fi
echo "NOT reproducible; first differing bytes (offset, octal values):" >&2
cmp -l "$first/$dll" "$second/$dll" | head -20 >&2
i686-w64-mingw32-objdump -h "$first/$dll" >&2
exit 1
