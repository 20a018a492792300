#!/bin/sh
# Fails when clang-format would change any C or C++ source of the tree (the
# style is .clang-format's) and names each such file; clang-format -i on them
# is the fix.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files --cached --others --exclude-standard '*.c' '*.cpp' '*.h'; }
else
  list() { find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print; }
fi
drifted=$(list | while IFS= read -r file; do
  [ -f "$file" ] || continue
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"
done)
if [ -n "$drifted" ]; then
  echo "check-format: clang-format would change these files:" >&2
  printf '%s\n' "$drifted" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: every source as clang-format leaves it"
