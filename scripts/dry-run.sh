#!/bin/sh
# Set-up, build, then one dry run: pxhost runs the shipped DLL in the build
# tree's throwaway Wine prefix on a sample machine (PXHOST_SAMPLE, by
# default one with Photoshop and Paint Shop Pro installed), replayed from
# its registry file with --machine, so no registry is written. Extra
# arguments go to pxhost (for example --trace); with a --config of your
# own, the sample configuration and its variables are left out, so give
# your --var lines too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sample="${PXHOST_SAMPLE:-photoshop-and-psp}"
sample="${sample%.reg}"
file="$root/samples/registry/$sample.reg"
if [ ! -f "$file" ]; then
  echo "dry-run: no sample registry named '$sample'; PXHOST_SAMPLE may be:" >&2
  for known in "$root"/samples/registry/*.reg; do
    known=$(basename "$known" .reg)
    echo "  $known" >&2
  done
  exit 2
fi
own_config=no
for argument in "$@"; do
  case "$argument" in
    --config|--config=*) own_config=yes ;;
  esac
done
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
run="$root/build/wine-run"
machine="Z:$(printf '%s' "$file" | tr / '\\')"
pxhost="$root/build/host/pxhost/pxhost.exe"
if [ "$own_config" = yes ]; then
  exec "$run" "$pxhost" --machine "$machine" "$@"
fi
exec "$run" "$pxhost" --machine "$machine" --config "$root/samples/config.ini" \
  --var 'ProgramFiles=C:\Program Files' --var ProductName=Sharpen "$@"
