#!/usr/bin/env bash
# Every option a program's --help lists, and every CORBELLE_ variable it names, is in its manual
# page, so the short text and the full one cannot drift apart.
#   tests/docs/help-in-manual.sh PROGRAM MANUAL_PAGE
set -euo pipefail
program=$1
page=$2
help=$("$program" --help)
# The page's source as text: groff's escaped minus signs as minus signs, fonts left out.
text=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$page")
# The options are the words that begin an option line ("  -q, --quiet  ...") before its text.
options=$(grep -E '^  -' <<<"$help" | sed -E 's/^  //; s/  .*//' | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
variables=$(grep -oE 'CORBELLE_[A-Z_]+' <<<"$help" | sort -u || true)
[ -n "$options" ] || { echo "no option found in the --help of $program"; exit 1; }
missing=0
for word in $options $variables; do
  if ! grep -qE -- "(^|[^A-Za-z_-])${word}([^A-Za-z_-]|$)" <<<"$text"; then
    echo "$(basename "$program") --help names $word, which $(basename "$page") does not"
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1
echo "ok: the manual page names all of $(basename "$program")'s --help:" $options $variables
