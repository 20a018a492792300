#!/bin/sh
# Checks the release archive as an installer author gets it: beside its
# .sha256 line, unpacked, it holds exactly the promised files, each matching
# its checksum, and both binaries import Windows system DLLs only; then the
# guide's own examples run as the guide writes them, from the unpacked
# folder alone (no import, no source tree), in a fresh prefix that the plain
# `wine` command starts, each output holding the lines the guide shows for
# it, and each of its code blocks one of them; and pxhost.exe, alone with
# the DLL in a folder of its own, runs the DLL beside it. Run by CTest on
# the build machine itself.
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
promised="GUIDE.md LICENSE SHA256SUMS examples nsPxPS.dll pxPSPlugin.dll pxhost.exe samples "
[ "$listed" = "$promised" ] ||
  fail "unexpected top-level entries: $listed"
diff -r -x '.*' "$root/samples" "$unpacked/samples" ||
  fail "samples/ differs from the source tree's"
cmp "$root/LICENSE" "$unpacked/LICENSE" || fail "LICENSE differs"
diff -r "$root/examples" "$unpacked/examples" ||
  fail "examples/ differs from the source tree's"
grep -q '^| `InstallPathKey` |' "$unpacked/GUIDE.md" ||
  fail "GUIDE.md lacks the Config parameters"

summed=$(sed 's/^[0-9a-f]\{64\}  //' "$unpacked/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$unpacked" && find . -type f ! -name SHA256SUMS |
  sed 's|^\./||' | LC_ALL=C sort)
[ "$summed" = "$present" ] || fail "SHA256SUMS does not list every other file"
(cd "$unpacked" && sha256sum --strict --quiet -c SHA256SUMS) ||
  fail "a file does not match its checksum"

sh "$root/scripts/check-system-imports.sh" \
  "$unpacked/pxPSPlugin.dll" "$unpacked/nsPxPS.dll" "$unpacked/pxhost.exe"

export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
# No Mono or Gecko installers: the prefix must come up without dialogs.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The guide's examples, every code block of it, as a reader pastes them:
# an sh block is run by sh as it stands (a line wrapped without its
# backslash fails there as it would in a terminal), a bat block's lines by
# wine's cmd, an nsis block is a script makensis must build where the reader
# stands (the unpacked release, beside nsPxPS.dll), and each text block must be what the command before it shows,
# as the line that introduces it says: "prints:" (these lines, each whole,
# among its output), "ends:" (its last lines, exactly) or "box:" (the text
# of a message box it shows). A run must exit 0, unless that line or the
# lines expected name another "exit status N". A block of any other kind,
# or a text block that is no command's output, fails the check. The example
# that unpacks the archive runs first, beside the archive and its .sha256;
# every other follows in the guide's order, each in the folder where the one
# before it ended, so the first one's cd leads them into the unpacked
# release.
examples="$work/examples"
mkdir "$examples"
unzip -p "$archive" GUIDE.md | awk -v dir="$examples" '
  function name(n, kind) { return dir "/" sprintf("%03d", n) "." kind }
  function bad(what) {
    print "GUIDE.md line " NR ": " what > "/dev/stderr"
    failed = 1
    exit 1
  }
  /^```/ && !fenced {
    fenced = 1
    kind = substr($0, 4)
    if (kind == "sh" || kind == "bat" || kind == "nsis") {
      n++
      out = name(n, "cmd")
      printf "" > out
      if (kind == "nsis") print "cat >guide-" n ".nsi <<\"END_OF_SCRIPT\"" > out
    } else if (kind == "text") {
      if (!n || !match(introduction, /(prints|ends|box):$/))
        bad("a text block that no command before it is said to print or show")
      kind = substr(introduction, RSTART, RLENGTH - 1)
      out = name(n, kind)
    } else {
      bad("a code block of no kind the check runs (sh, bat, nsis or text): " $0)
    }
    if (match(introduction, /exit status [0-9]+/))
      print substr(introduction, RSTART + 12, RLENGTH - 12) > name(n, "status")
    next
  }
  /^```/ && kind == "nsis" {
    print "END_OF_SCRIPT" > out
    print "makensis -V2 guide-" n ".nsi && rm guide-" n ".nsi" > out
  }
  /^```/ { fenced = 0; close(out); next }
  fenced && kind == "bat" { print "wine cmd /c " $0 > out; next }
  fenced {
    print > out
    if (kind != "sh" && match($0, /\(exit status [0-9]+\)/))
      print substr($0, RSTART + 13, RLENGTH - 14) > name(n, "status")
    next
  }
  NF { introduction = $0 }
  END {
    if (failed) exit 1
    if (fenced) {
      print "GUIDE.md: a code block that never ends" > "/dev/stderr"
      exit 1
    }
  }
' || fail "GUIDE.md holds a code block the check cannot run"
ls "$examples"/*.cmd >/dev/null 2>&1 || fail "GUIDE.md has no examples"
unpacking=$(grep -l '^unzip ' "$examples"/*.cmd | head -n 1)
[ -n "$unpacking" ] || fail "GUIDE.md never unpacks the release"
guide="$work/guide"
mkdir "$guide"
cp "$archive" "$archive.sha256" "$guide/"
here="$guide"
runExample() {
  example=$1
  stem="${example%.cmd}"
  echo "guide: $(cat "$example")"
  status=0
  (cd "$here" && sh -eu -c '. "$1"; pwd >"$2"' example "$example" \
    "$stem.where") >"$stem.out" 2>&1 || status=$?
  sed 's/^/  /' "$stem.out"
  expected=0
  [ -f "$stem.status" ] && expected=$(sort -u "$stem.status")
  [ "$status" = "$expected" ] ||
    fail "the guide's example exited with $status, not $expected"
  [ -f "$stem.where" ] && here=$(cat "$stem.where")
  if [ -f "$stem.prints" ]; then
    while IFS= read -r line; do
      grep -qxF -- "$line" "$stem.out" || fail "no line: $line"
    done <"$stem.prints"
  fi
  if [ -f "$stem.ends" ]; then
    tail -n "$(wc -l <"$stem.ends")" "$stem.out" | cmp -s - "$stem.ends" ||
      fail "the guide's example does not end as the guide shows"
  fi
  if [ -f "$stem.box" ]; then
    # pxhost prints a box's text on one line, quotes and line ends escaped.
    text=$(sed 's/"/\\"/g' "$stem.box" | awk '{ printf "%s\\n", $0 }')
    grep -qF -- "text \"$text\"" "$stem.out" ||
      fail "the guide's example shows no such box"
  fi
}
runExample "$unpacking"
for example in "$examples"/*.cmd; do
  [ "$example" = "$unpacking" ] || runExample "$example"
done
[ "$here" != "$guide" ] || fail "the guide's examples never entered the unpacked release"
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
