#!/usr/bin/env bash
# Every link of the README and of docs/ leads to a file or folder of the repository: a page moved
# or renamed fails here with the page and the link. Addresses on the web are not followed.
#   tests/docs/links.sh SOURCE_DIR
set -euo pipefail
root=$1
broken=0
while IFS= read -r page; do
  # The targets of [text](target) and ![text](target), one a line, without their #anchor.
  while IFS= read -r target; do
    case $target in
      http://* | https://* | mailto:* | '') continue ;;
    esac
    if [ ! -e "$(dirname "$page")/${target%%#*}" ]; then
      echo "broken link in ${page#"$root"/}: $target"
      broken=1
    fi
  done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/; s/#.*//')
done < <(find "$root/README.md" "$root/docs" -name '*.md')
[ "$broken" -eq 0 ] || exit 1
echo "ok: every link of README.md and docs/ resolves"
