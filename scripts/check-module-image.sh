#!/bin/sh
# Checks the shipped DLL's image on the build machine: at most 128 KB, as it
# is embedded in every installer; imports from Windows system DLLs only; and
# ASLR and DEP on. Usage: check-module-image.sh path/to/pxPSPlugin.dll
set -eu
dll=$1
limit=131072
failed=0
size=$(stat -c %s "$dll")
echo "size: $size bytes (limit $limit)"
[ "$size" -le "$limit" ] || { echo "too large" >&2; failed=1; }

sh "$(dirname "$0")/check-system-imports.sh" "$dll" || failed=1
# The module itself needs no more of Windows than the registry, the message
# box and the C runtime: a new import is a new dependency of every installer.
for name in $(i686-w64-mingw32-objdump -p "$dll" |
  sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'); do
  case $name in
    advapi32.dll | kernel32.dll | msvcrt.dll | user32.dll) ;;
    *) echo "the module imports more than it needs: $name" >&2; failed=1 ;;
  esac
done

flags=$(i686-w64-mingw32-objdump -p "$dll" |
  sed -n 's/^DllCharacteristics[[:space:]]*//p')
echo "DllCharacteristics: $flags"
# IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE (0x40) and NX_COMPAT (0x100).
[ $((0x$flags & 0x140)) -eq $((0x140)) ] ||
  { echo "ASLR or DEP is off" >&2; failed=1; }
exit $failed
