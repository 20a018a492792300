#!/bin/sh
# Fails when a dependency of the module points up. The layers, from the
# bottom: runtime/ (what replaces the toolchain's runtime parts), base/,
# then engine/ and candidates/, detect/, and plugin/ (the boundary) on top;
# host/ stands beside them. Checked here:
# - a file of runtime/ includes nothing of the module or the host;
# - a file of base/, engine/, candidates/ or detect/ includes nothing from
#   plugin/ or host/;
# - no module file outside plugin/ and runtime/ holds mutable global state
#   (an extern, a thread_local, a non-const static or namespace-scope
#   variable): below plugin/, what a routine works on is handed to it. The
#   one exception is the number of the current host connection
#   (base/call_off.cpp), which every box and host call compares and the
#   events handler changes.
# A few lines of grep, not a parser: code at namespace scope starts in the
# first column, as clang-format leaves it.
set -eu
cd "$(dirname "$0")/.."
set -- base engine candidates detect

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'
upward=$({
  grep -rnE "$include(base|engine|candidates|detect|plugin|host)/" runtime ||
    true
  grep -rnE "$include(plugin|host)/" "$@" || true
})
mutable=$({
  grep -rnE '\bextern\b|\bthread_local\b|^[[:space:]]*static[[:space:]]' \
    --include='*.cpp' --include='*.h' "$@" |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*//|extern "C"|extern template' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*static[[:space:]]+(const|constexpr|inline)\b' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*static[^=]*\(' || true
  grep -rnE '^[A-Za-z_][^(]*(;|=|\{)$' --include='*.cpp' --include='*.h' "$@" |
    grep -vE '^[^:]*:[0-9]+:(const|constexpr|inline|using|typedef|namespace|struct|class|enum|union|template|extern|friend)\b' |
    grep -vE '^base/call_off\.cpp:[0-9]+:std::atomic<std::uint32_t> currentConnection\{0\};$' ||
    true
})

report() {
  [ -z "$2" ] && return
  echo "check-layers: $1:" >&2
  printf '%s\n' "$2" | sed 's/^/  /' >&2
}
if [ -n "$upward$mutable" ]; then
  report "includes from a higher layer" "$upward"
  report "mutable global state outside plugin/ and runtime/" "$mutable"
  exit 1
fi
echo "check-layers: every dependency points down, no mutable global below plugin/ but the connection number"
