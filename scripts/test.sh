#!/bin/sh
# Set-up, build and every test, all under Wine in the build tree's own prefix.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build"
# In parallel: the programs that share the scratch registry keys take turns
# (CTest's registry lock), everything else runs beside them.
ctest --output-on-failure -j "$(nproc)" "$@"
