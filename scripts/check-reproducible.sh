#!/bin/sh
# Makes the release twice from the same sources, each copy in its own folder
# and the two folder paths of different lengths, and checks that the two
# archives, and the DLLs in them, are byte-identical: no time stamp, no build
# path and no random content may reach a file. Run by CTest on the build
# machine itself.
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

releaseIn() {
  copySources "$1/src"
  sh "$1/src/scripts/release.sh" >/dev/null
}

first="$work/a"
# The second folder's path also holds a blank and a letter beyond ASCII, as
# a user's folder may: the build must take any folder.
second="$work/second build in a földer with a much longer path"
releaseIn "$first"
releaseIn "$second"

# Every file of the archive comes from the sources or from these binaries.
identical() {
  sha256sum "$first/$1" "$second/$1" | sed "s|$work/||"
  cmp -s "$first/$1" "$second/$1" && return 0
  echo "NOT reproducible: $1; first differing bytes (offset, octal values):" >&2
  cmp -l "$first/$1" "$second/$1" | head -20 >&2
  return 1
}
failed=0
identical "src/dist/$(basename "$first"/src/dist/*.zip)" || failed=1
for binary in module/pxPSPlugin.dll host/pxhost/pxhost.exe; do
  identical "src/build/release/$binary" || {
    i686-w64-mingw32-objdump -h "$first/src/build/release/$binary" >&2
    failed=1
  }
done
[ $failed -ne 0 ] || echo "reproducible: the two releases are byte-identical"
exit $failed
