#!/bin/sh
# Configures (once) and builds everything in build/: the shipped DLL in
# build/module (win32 thread model), the host, tools and tests beside it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-posix.cmake" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
