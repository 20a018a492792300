#!/bin/sh
# Checks the release archive as an installer author gets it: beside its
# .sha256 line, unpacked, it holds exactly the promised files, each matching
# its checksum, and both binaries import Windows system DLLs only; then the
# guide's own examples run as the guide writes them, from the unpacked
# folder alone (no import, no source tree), in a fresh prefix that the plain
# `wine` command starts, each output holding the lines the guide shows for
# it; and pxhost.exe, alone with the DLL in a folder of its own, runs the
# DLL beside it. Run by CTest on the build machine itself.
# Usage: check-release.sh ARCHIVE.zip WORK_DIR
# WORK_DIR is emptied first; its prefix, WORK_DIR/wineprefix, is thus new
# each time, and removed after a pass (it takes more than a gigabyte).
set -eu
archive=$(realpath "$1")
work=$(realpath -m "$2")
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

export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
# No Mono or Gecko installers: the prefix must come up without dialogs.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The guide's examples, each command a file of its own: the sh blocks as
# written, the Windows command lines (bat blocks) through wine, and each
# text block the guide introduces as what a command prints or ends with
# (its line before ends in "prints:" or "ends:") the lines expected of the
# command before it; after "ends:", its last lines as they are. The first commands check and unpack the archive
# beside its .sha256, and their cd leads the others into the unpacked
# folder.
version=$(basename "$archive" | sed 's/^pxPSPlugin-\(.*\)-win32\.zip$/\1/')
examples="$work/examples"
mkdir "$examples"
unzip -p "$archive" GUIDE.md | awk -v dir="$examples" -v version="$version" '
  function flush() {
    if (command == "") return
    n++
    gsub(/<version>/, version, command)
    print command > (dir "/" sprintf("%03d", n) ".cmd")
    close(dir "/" sprintf("%03d", n) ".cmd")
    command = ""
  }
  /^```/ {
    if (!fenced) {
      fenced = 1
      kind = substr($0, 4)
      if (kind == "text" && expecting) {
        kind = "expect"
        out = dir "/" sprintf("%03d", n) "." expecting
      }
      next
    }
    fenced = 0
    flush()
    if (kind == "expect") close(out)
    next
  }
  !fenced {
    if (!NF) next
    expecting = ""
    if (match($0, /(prints|ends):$/))
      expecting = substr($0, RSTART, RLENGTH - 1)
    next
  }
  kind == "expect" { print > out; next }
  kind == "sh" || kind == "bat" {
    line = $0
    if (kind == "bat" && command == "") line = "wine " line
    continued = sub(/\\$/, "", line)
    command = command line (continued ? " " : "")
    if (!continued) flush()
  }
'
ls "$examples"/*.cmd >/dev/null 2>&1 || fail "GUIDE.md has no examples"
guide="$work/guide"
mkdir "$guide"
cp "$archive" "$archive.sha256" "$guide/"
cd "$guide"
for example in "$examples"/*.cmd; do
  out="${example%.cmd}.out"
  echo "guide: $(cat "$example")"
  # The author's own configuration, where the guide names one.
  if grep -q 'my\.ini' "$example" && [ ! -f my.ini ]; then
    cp samples/config.ini my.ini
  fi
  status=0
  { . "$example"; } >"$out" 2>&1 || status=$?
  sed 's/^/  /' "$out"
  [ "$status" -eq 0 ] || fail "the guide's example exited with $status"
  for expected in "${example%.cmd}".prints "${example%.cmd}".ends; do
    [ -f "$expected" ] || continue
    while IFS= read -r line; do
      grep -qxF -- "$line" "$out" || fail "no line: $line"
    done <"$expected"
  done
  if [ -f "${example%.cmd}.ends" ]; then
    tail -n "$(wc -l <"${example%.cmd}.ends")" "$out" |
      cmp -s - "${example%.cmd}.ends" ||
      fail "the guide's example does not end as the guide shows"
  fi
done
[ "$(pwd)" != "$guide" ] || fail "the guide's examples never entered the unpacked folder"
cd "$work"

alone="$work/alone"
mkdir "$alone"
cp "$unpacked/pxhost.exe" "$unpacked/pxPSPlugin.dll" "$alone/"
status=0
output=$(cd "$alone" && wine pxhost.exe \
  --config "$(windowsPath "$unpacked/samples/config.ini")" \
  --machine "$(windowsPath "$unpacked/samples/registry/two-photoshops.reg")" \
  --var ProductName=Sharpen) || status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || fail "pxhost exited with status $status"
expect() {
  printf '%s\n' "$output" | grep -qxF -- "$1" || fail "no line: $1"
}
expect "pxhost: dry run of $(windowsPath "$alone/pxPSPlugin.dll")"
expect '  InstallPath = "C:\Program Files\Adobe\Photoshop CS\Plug-Ins\%ProductName%"'
echo "check-release: the unpacked release runs as shipped, and so do the guide's examples"
wineserver -w
rm -rf "$work/wineprefix"
