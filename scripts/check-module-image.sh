#!/bin/sh
# Checks a shipped DLL's image on the build machine, reading its headers as
# Windows does: at most 96 KiB (or the limit given), as it is embedded in
# every installer; ASLR (DYNAMIC_BASE, with relocations to move it by), DEP
# (NX_COMPAT) and NO_SEH (it has no structured exception handler, so
# Windows takes none inside the image, where a handler record overwritten
# on the stack could otherwise point); no section both writable and
# executable, and none shared between processes; and imports from KnownDLLs
# only, which Windows loads from its own folder whatever lies beside the
# installer.
# Usage: check-module-image.sh path/to/pxPSPlugin.dll [limit in bytes]
set -eu
dll=$1
limit=${2:-98304}
failed=0
fail() {
  echo "$1" >&2
  failed=1
}

size=$(stat -c %s "$dll")
echo "size: $size bytes (limit $limit)"
[ "$size" -le "$limit" ] || fail "too large"

# A little-endian number of $2 bytes at offset $1 of the image.
number() { od -An -tu"$2" -j "$1" -N "$2" "$dll" | tr -d ' '; }
hex() { printf '0x%08X' "$1"; }

pe=$(number 60 4)
[ "$(number "$pe" 4)" -eq $((0x4550)) ] || { echo "no PE image" >&2; exit 1; }
sections=$(number $((pe + 6)) 2)
optional=$((pe + 24))
[ "$(number $optional 2)" -eq $((0x10B)) ] || { echo "not a PE32 image" >&2; exit 1; }
section_table=$((optional + $(number $((pe + 20)) 2)))

dll_flags=$(number $((optional + 70)) 2)
echo "DllCharacteristics: $(hex "$dll_flags")"
for flag in DYNAMIC_BASE:0x40 NX_COMPAT:0x100 NO_SEH:0x400; do
  [ $((dll_flags & ${flag#*:})) -ne 0 ] || fail "${flag%:*} is off"
done
# Data directory 5: the base relocations, without which ASLR cannot move
# the image.
[ "$(number $((optional + 140)) 4)" -gt 0 ] || fail "no relocations"

i=0
while [ $i -lt "$sections" ]; do
  header=$((section_table + 40 * i))
  name=$(dd if="$dll" bs=1 skip=$header count=8 2>/dev/null | tr -d '\0')
  flags=$(number $((header + 36)) 4)
  # IMAGE_SCN_MEM_EXECUTE, _WRITE and _SHARED.
  if [ $((flags & 0x20000000)) -ne 0 ] && [ $((flags & 0x80000000)) -ne 0 ]; then
    fail "section $name is writable and executable ($(hex "$flags"))"
  fi
  [ $((flags & 0x10000000)) -eq 0 ] ||
    fail "section $name is shared between processes ($(hex "$flags"))"
  i=$((i + 1))
done
echo "sections: $sections, none writable and executable, none shared"

sh "$(dirname "$0")/check-system-imports.sh" "$dll" || failed=1
# The module needs no more of Windows than the registry, the message box,
# the C runtime and the kernel, each a KnownDLL on every Windows since XP:
# a new import is a new dependency of every installer, and one that is not
# a KnownDLL is looked for beside the installer first.
for name in $(i686-w64-mingw32-objdump -p "$dll" |
  sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'); do
  case $name in
    advapi32.dll | kernel32.dll | msvcrt.dll | user32.dll) ;;
    *) fail "the module imports $name, which is not a KnownDLL it needs" ;;
  esac
done
exit $failed
