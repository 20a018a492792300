#!/bin/sh
# Checks that each Windows binary given imports from Windows system DLLs
# only, so that it runs copied alone onto any machine: no compiler runtime
# or other DLL has to travel with it. The list is of DLLs that every
# Windows release since XP keeps in its system folder.
# Usage: check-system-imports.sh FILE.dll|FILE.exe...
set -eu
failed=0
for binary; do
  imports=$(i686-w64-mingw32-objdump -p "$binary" |
    sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' |
    sort | tr '\n' ' ')
  echo "$(basename "$binary") imports: $imports"
  [ -n "$imports" ] || { echo "no import table read" >&2; failed=1; }
  for name in $imports; do
    case $name in
      advapi32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | ole32.dll) ;;
      oleaut32.dll | shell32.dll | shlwapi.dll | user32.dll | version.dll) ;;
      *) echo "imports a DLL that is not a system one: $name" >&2; failed=1 ;;
    esac
  done
done
exit $failed
