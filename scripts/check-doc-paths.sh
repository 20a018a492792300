#!/bin/sh
# Fails when the contributors' docs name a source file or folder that the
# tree does not hold: every file name or folder in backticks in README.md
# and bench/README.md (a name with a source extension, or a folder ending
# in /), as a path from the top of the tree, or, without a folder, as a
# file's name anywhere in it. What a build makes (build/, dist/) is not
# looked for; a * in a name is a pattern.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
missing=$(
  for doc in README.md bench/README.md; do
    grep -o '`[^` ]*`' "$doc" | tr -d '`' | sed 's|^\./||' |
      grep -E '^[A-Za-z0-9_.*/-]+$' |
      grep -E '/$|[^/]\.(h|cpp|c|sh|md|ini|reg|txt|def|rc|in|nsi)$' |
      grep -vE '^(build|dist)/' | sort -u |
      while IFS= read -r name; do
        case "$name" in
          */*) set -- $name ;;
          *) set -- $(find . -path ./build -prune -o -name "$name" -print) ;;
        esac
        [ -e "${1:-}" ] || echo "$doc: $name"
      done
  done
)
if [ -n "$missing" ]; then
  echo "check-doc-paths: the docs name what the tree does not hold:" >&2
  printf '%s\n' "$missing" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-doc-paths: every file and folder the docs name is in the tree"
