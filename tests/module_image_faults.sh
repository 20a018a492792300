#!/bin/sh
# The image check against copies of the shipped DLL with one fault each, as
# a linker flag dropped or a section declared otherwise would make it: each
# copy must fail the check, and the DLL itself pass.
# Usage: module_image_faults.sh path/to/pxPSPlugin.dll scratch-folder
set -eu
dll=$1
scratch=$2
check="$(dirname "$0")/../scripts/check-module-image.sh"
rm -rf "$scratch"
mkdir -p "$scratch"

number() { od -An -tu"$3" -j "$2" -N "$3" "$1" | tr -d ' '; }
# Writes the number $4 as $3 little-endian bytes at offset $2 of file $1.
put() {
  value=$4
  i=0
  while [ $i -lt "$3" ]; do
    printf "\\$(printf '%03o' $((value & 255)))"
    value=$((value >> 8))
    i=$((i + 1))
  done | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

pe=$(number "$dll" 60 4)
optional=$((pe + 24))
dll_flags=$((optional + 70))
section_table=$((optional + $(number "$dll" $((pe + 20)) 2)))
data_section=$((section_table + 40 + 36)) # the second section, .data
rdata_section=$((section_table + 80 + 36)) # the third, .rdata

failed=0
sh "$check" "$dll" >/dev/null || { echo "the DLL itself fails the check" >&2; failed=1; }
# The check must fail on the copy $1, naming the fault ($2).
expect_failure() {
  if sh "$check" "$1" >/dev/null 2>"$1.err"; then
    echo "the check passes $(basename "$1")" >&2
    failed=1
  elif ! grep -q "$2" "$1.err"; then
    echo "the check fails $(basename "$1") without \"$2\":" >&2
    cat "$1.err" >&2
    failed=1
  fi
}

# name, offset, bytes, what is done to the number there, what the check says
faults="no-dynamic-base $dll_flags 2 &~0x40 DYNAMIC_BASE.is.off
no-nx-compat $dll_flags 2 &~0x100 NX_COMPAT.is.off
no-seh-flag $dll_flags 2 &~0x400 NO_SEH.is.off
no-relocations $((optional + 140)) 4 &0 no.relocations
executable-data $data_section 4 |0x20000000 writable.and.executable
shared-rdata $rdata_section 4 |0x10000000 shared.between.processes"
while read -r name offset count change text; do
  copy="$scratch/$name.dll"
  cp "$dll" "$copy"
  put "$copy" "$offset" "$count" $(($(number "$copy" "$offset" "$count") $change))
  expect_failure "$copy" "$text"
done <<EOF
$faults
EOF

copy="$scratch/import-not-known.dll"
cp "$dll" "$copy"
at=$(grep -obUa 'msvcrt.dll' "$copy" | head -n 1 | cut -d: -f1)
printf 'msvcrx' | dd of="$copy" bs=1 seek="$at" conv=notrunc 2>/dev/null
expect_failure "$copy" "msvcrx.dll, which is not a KnownDLL"

copy="$scratch/too-large.dll"
cp "$dll" "$copy"
truncate -s 98305 "$copy"
expect_failure "$copy" "too large"
exit $failed
