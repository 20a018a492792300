#!/bin/sh
# Makes the locales the code-page tests run Wine in, into the folder given
# (LOCPATH points there): Wine takes a process's ANSI code page from its
# locale, and a fresh machine has none of these. A locale localedef cannot
# make is left out; its tests then skip and say so.
#   ja_JP.SJIS 932, zh_TW.BIG5 950, ru_RU.CP1251 1251, en_US.CP1252 1252,
#   hi_IN.UTF-8 65001 (a locale with no ANSI code page of its own)
set -u
dir=$1
mkdir -p "$dir"
for locale in ja_JP:SHIFT_JIS:ja_JP.SJIS zh_TW:BIG5:zh_TW.BIG5 \
              ru_RU:CP1251:ru_RU.CP1251 en_US:CP1252:en_US.CP1252 \
              hi_IN:UTF-8:hi_IN.UTF-8; do
  IFS=: read -r source charmap name <<END
$locale
END
  [ -d "$dir/$name" ] && continue
  localedef --no-archive --no-warnings=ascii -i "$source" -f "$charmap" \
    "$dir/$name" >/dev/null 2>&1 ||
    echo "make-locales: cannot make $name (is the locales package installed?)" >&2
done
touch "$dir/made"
