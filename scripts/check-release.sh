#!/bin/sh
# Checks the release archive as an installer author gets it: unpacked, it
# holds exactly the promised files, each matching its checksum, and both
# binaries import Windows system DLLs only; pxhost.exe, alone with the DLL
# in a folder of its own, runs the DLL beside it on a sample machine in a
# fresh Wine prefix. Run by CTest on the build machine itself.
# Usage: check-release.sh ARCHIVE.zip WORK_DIR WINE_RUN
# WORK_DIR is emptied first; WINE_RUN runs Windows programs in the prefix
# WORK_DIR/wineprefix, which is thus new each time, and removed after a
# pass (it takes more than a gigabyte).
set -eu
archive=$1
work=$2
run=$3
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-release: $*" >&2; exit 1; }
windowsPath() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$work"
mkdir -p "$work"
unpacked="$work/unpacked"
unzip -q "$archive" -d "$unpacked"
echo "unpacked $(basename "$archive"):"
(cd "$unpacked" && find . -type f | sed 's|^\./|  |' | LC_ALL=C sort)

listed=$(cd "$unpacked" && LC_ALL=C ls -A | tr '\n' ' ')
promised="GUIDE.md LICENSE SHA256SUMS pxPSPlugin.dll pxhost.exe samples "
[ "$listed" = "$promised" ] ||
  fail "unexpected top-level entries: $listed"
diff -r -x '.*' "$root/samples" "$unpacked/samples" ||
  fail "samples/ differs from the source tree's"
cmp "$root/LICENSE" "$unpacked/LICENSE" || fail "LICENSE differs"
grep -q '^| `InstallPathKey` |' "$unpacked/GUIDE.md" ||
  fail "GUIDE.md lacks the Config parameters"

summed=$(sed 's/^[0-9a-f]\{64\}  //' "$unpacked/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$unpacked" && find . -type f ! -name SHA256SUMS |
  sed 's|^\./||' | LC_ALL=C sort)
[ "$summed" = "$present" ] || fail "SHA256SUMS does not list every other file"
(cd "$unpacked" && sha256sum --strict --quiet -c SHA256SUMS) ||
  fail "a file does not match its checksum"

sh "$root/scripts/check-system-imports.sh" \
  "$unpacked/pxPSPlugin.dll" "$unpacked/pxhost.exe"

alone="$work/alone"
mkdir "$alone"
cp "$unpacked/pxhost.exe" "$unpacked/pxPSPlugin.dll" "$alone/"
sample=$(windowsPath "$unpacked/samples/registry/two-photoshops.reg")
"$run" regedit /S "$sample"
status=0
output=$(cd "$alone" && "$run" pxhost.exe \
  --config "$(windowsPath "$unpacked/samples/config.ini")" \
  --var ProductName=Sharpen) || status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || fail "pxhost exited with status $status"
expect() {
  printf '%s\n' "$output" | grep -qxF -- "$1" || fail "no line: $1"
}
expect "pxhost: dry run of $(windowsPath "$alone/pxPSPlugin.dll")"
expect '  InstallPath = "C:\Program Files\Adobe\Photoshop CS\Plug-Ins\%ProductName%"'
echo "check-release: the unpacked release runs as shipped"
WINEPREFIX="$work/wineprefix" wineserver -w
rm -rf "$work/wineprefix"
