#!/bin/sh
# Set-up, build, then one dry run: the sample registry of a machine with
# Photoshop and Paint Shop Pro installed is imported into the build tree's
# throwaway Wine prefix, and pxhost runs the shipped DLL on the sample
# configuration. Extra arguments go to pxhost (for example --trace).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
run="$root/build/wine-run"
sample="${PXHOST_SAMPLE:-photoshop-and-psp}"
file="$root/samples/registry/$sample.reg"
if [ ! -f "$file" ]; then
  echo "dry-run: no sample registry $file" >&2
  exit 2
fi
# regedit takes a Windows path; a leading '/' would read as an option.
reg="Z:$(printf '%s' "$file" | tr / '\\')"
"$run" regedit /S "$reg"
echo "Imported samples/registry/$sample.reg into build/wineprefix."
exec "$run" "$root/build/host/pxhost/pxhost.exe" \
  --config "$root/samples/config.ini" \
  --var 'ProgramFiles=C:\Program Files' --var ProductName=Sharpen "$@"
