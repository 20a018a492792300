#!/bin/sh
# Packs the release archive from a build's binaries and the source tree,
# and writes its SHA-256 line, the one to publish, beside it as
# ARCHIVE.zip.sha256:
# the DLL, pxhost, the guide for installer authors (made from README's
# sections for them, so that it has no second copy to keep up), the samples,
# the license and the checksums of all of them. The same inputs give the
# same bytes: fixed file times, modes and order, and no owner or extended
# time fields in the zip.
# Usage: make-release-archive.sh ARCHIVE.zip VERSION pxPSPlugin.dll pxhost.exe
# SOURCE_DATE_EPOCH, if set, is the time every file carries.
set -eu
archive=$(realpath -m "$1")
version=$2
dll=$3
pxhost=$4
root=$(cd "$(dirname "$0")/.." && pwd)
stage="$archive.stage"
rm -rf "$stage" "$archive"
mkdir -p "$stage"

cp "$dll" "$stage/pxPSPlugin.dll"
cp "$pxhost" "$stage/pxhost.exe"
cp "$root/LICENSE" "$stage/LICENSE"
cp -R "$root/samples" "$stage/samples"
find "$stage/samples" -name ".*" -exec rm -f {} +

# The guide: README's opening, then its section for installer authors with
# every heading one level up. Fenced code is copied as it stands.
awk -v title="# pxPSPlugin $version for installer authors" '
  /^```/ { fenced = !fenced }
  !fenced && /^# / { print title; part = "intro"; next }
  !fenced && /^## / {
    part = ($0 == "## For installer authors") ? "guide" : ""
    if (part) found = 1
    next
  }
  part == "intro" { print }
  part == "guide" { if (!fenced && /^###/) sub(/^#/, ""); print }
  END { if (!found) exit 1 }
' "$root/README.md" >"$stage/GUIDE.md" || {
  echo "make-release-archive: README.md has no \"## For installer authors\"" >&2
  exit 1
}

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
