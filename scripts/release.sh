#!/bin/sh
# Makes the release: a clean build of the shipped DLL and pxhost in
# build/release, packed into dist/pxPSPlugin-<version>-win32.zip, with its
# SHA-256 line to publish beside it in the same name and .sha256. The same
# sources give the same bytes in any folder, so anyone can check a published
# archive by making it again.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
"$root/scripts/setup.sh"

if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ] &&
   [ -n "$(git -C "$root" status --porcelain)" ]; then
  echo "release: warning: the working tree has changes not committed;" \
    "the archive holds them" >&2
fi

rm -rf "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-posix.cmake" >/dev/null
cmake --build "$build" --target release_archive -j "$(nproc)" >/dev/null

archive=$(basename "$build"/dist/*.zip)
mkdir -p "$root/dist"
cp "$build/dist/$archive" "$build/dist/$archive.sha256" "$root/dist/"
echo "release: dist/$archive and dist/$archive.sha256:"
cat "$root/dist/$archive.sha256"
