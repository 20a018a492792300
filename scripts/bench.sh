#!/bin/sh
# Builds the tree and runs the detection benchmark under Wine in the build
# tree's own prefix: the shipped DLL's size, then the run's cost against its
# floor and its calls and heap use, for 10 to 10,000 Photoshop versions.
# Arguments go to pxbench (--repetitions=N, --sizes=10,100,...).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
"$root/scripts/build.sh" >/dev/null
dll="$build/module/pxPSPlugin.dll"
echo "machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(wine --version)"
exec "$build/wine-run" "$build/bench/pxbench.exe" \
  --dll-bytes="$(stat -c %s "$dll")" \
  --gzip-bytes="$(gzip -9 -c "$dll" | wc -c)" "$@"
