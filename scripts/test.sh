#!/bin/sh
# Set-up, build and every test, all under Wine in the build tree's own prefix.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure "$@"
