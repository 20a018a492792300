#!/bin/sh
# Fails when a dependency of the module points up: a file of base/, engine/,
# candidates/ or detect/ that includes anything from plugin/ or host/, or a
# module file outside plugin/ that holds mutable global state (an extern, a
# thread_local, a non-const static or namespace-scope variable): below
# plugin/, what a routine works on is handed to it. A few lines of grep, not
# a parser: code at namespace scope starts in the first column, as
# clang-format leaves it.
set -eu
cd "$(dirname "$0")/.."
set -- base engine candidates detect

upward=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](plugin|host)/' \
  "$@" || true)
mutable=$({
  grep -rnE '\bextern\b|\bthread_local\b|^[[:space:]]*static[[:space:]]' \
    --include='*.cpp' --include='*.h' "$@" |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*//|extern "C"|extern template' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*static[[:space:]]+(const|constexpr|inline)\b' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*static[^=]*\(' || true
  grep -rnE '^[A-Za-z_][^(]*(;|=|\{)$' --include='*.cpp' --include='*.h' "$@" |
    grep -vE '^[^:]*:[0-9]+:(const|constexpr|inline|using|typedef|namespace|struct|class|enum|union|template|extern|friend)\b' || true
})

report() {
  [ -z "$2" ] && return
  echo "check-layers: $1:" >&2
  printf '%s\n' "$2" | sed 's/^/  /' >&2
}
if [ -n "$upward$mutable" ]; then
  report "includes from plugin/ or host/ below plugin/" "$upward"
  report "mutable global state outside plugin/" "$mutable"
  exit 1
fi
echo "check-layers: every dependency points down, no mutable global below plugin/"
