#!/bin/sh
# Packs the release archive from a build's binaries and the source tree,
# and writes its SHA-256 line, the one to publish, beside it as
# ARCHIVE.zip.sha256:
# the DLL, the NSIS plug-in and its example installer, pxhost, the guide
# for installer authors (GUIDE.md), the samples,
# the license and the checksums of all of them. The same inputs give the
# same bytes: fixed file times, modes and order, and no owner or extended
# time fields in the zip.
# Usage: make-release-archive.sh ARCHIVE.zip VERSION pxPSPlugin.dll pxhost.exe
#        nsPxPS.dll
# SOURCE_DATE_EPOCH, if set, is the time every file carries.
set -eu
archive=$(realpath -m "$1")
version=$2
dll=$3
pxhost=$4
nsis_dll=$5
root=$(cd "$(dirname "$0")/.." && pwd)
stage="$archive.stage"
rm -rf "$stage" "$archive"
mkdir -p "$stage"

cp "$dll" "$stage/pxPSPlugin.dll"
cp "$pxhost" "$stage/pxhost.exe"
cp "$nsis_dll" "$stage/nsPxPS.dll"
mkdir -p "$stage/examples/nsis"
cp "$root/examples/nsis/Sharpen.nsi" "$stage/examples/nsis/Sharpen.nsi"
cp "$root/LICENSE" "$stage/LICENSE"
cp -R "$root/samples" "$stage/samples"
find "$stage/samples" -name ".*" -exec rm -f {} +

# The guide names the release it came with, in its title and in the
# archive's name its commands check and unpack, so that they run as pasted.
sed -e '1s/^# pxPSPlugin /# pxPSPlugin '"$version"' /' \
  -e "s/pxPSPlugin-<version>-win32/pxPSPlugin-$version-win32/g" \
  "$root/GUIDE.md" >"$stage/GUIDE.md"

(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' |
  LC_ALL=C sort | xargs -d "\n" sha256sum >SHA256SUMS)

# Zip keeps local times: in UTC, the fixed time reads the same everywhere.
export TZ=UTC
stamp=$(date -u -d "@${SOURCE_DATE_EPOCH:-315532800}" +%Y%m%d%H%M.%S)
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -t "$stamp" {} +
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
  zip -q -X -D -9 "$archive" -@)
rm -rf "$stage"
(cd "$(dirname "$archive")" &&
  sha256sum "$(basename "$archive")" >"$(basename "$archive").sha256")
