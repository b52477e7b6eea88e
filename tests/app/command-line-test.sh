#!/usr/bin/env bash
# corbelle's command line with no display at all (an empty environment: no DISPLAY, no
# QT_QPA_PLATFORM): --help and --version answer and exit, Qt's own options are passed over, and a
# bad command line is refused with status 2 and a hint, all before anything of Qt starts (it would
# end the program here).
#   command-line-test.sh CORBELLE_BINARY VERSION
set -uo pipefail
readonly binary=$1 version=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0

# Each case: the arguments, the exit status, a pattern for standard output and one for standard
# error (grep -E over the whole text; an empty pattern means the stream is empty).
cases=(
  "--version|0|^corbelle $version\$|"
  "-v|0|^corbelle $version\$|"
  "--help|0|^Usage: corbelle .*--reset-settings.*Exit status|"
  "-platform offscreen -reverse --style=Fusion --version|0|^corbelle $version\$|"
  "--bogus|2||^corbelle: unknown option '--bogus'.*Try 'corbelle --help'"
  "--version=2|2||--version takes no value"
  "take.wav|2||no file or other argument is taken: 'take.wav'"
  "--stop|1||^corbelle: no Corbelle window can be reached"
  "--marker here there|2||no file or other argument is taken: 'there'"
)

# True when the text matches the pattern, or both are empty.
matches() {
  local text=$1 pattern=$2
  if [ -z "$pattern" ]; then [ -z "$text" ]; else printf '%s' "$text" | tr '\n' ' ' | grep -Eq -e "$pattern"; fi
}

for case in "${cases[@]}"; do
  IFS='|' read -r args status stdout stderr <<<"$case"
  # shellcheck disable=SC2086 # the arguments are split as a shell would
  timeout 20 env -i "$binary" $args >"$out" 2>"$err"
  got=$?
  if [ "$got" != "$status" ] || ! matches "$(cat "$out")" "$stdout" ||
    ! matches "$(cat "$err")" "$stderr"; then
    echo "FAIL: corbelle $args: status $got (expected $status)" >&2
    echo "  stdout: $(cat "$out")" >&2
    echo "  stderr: $(cat "$err")" >&2
    failed=1
  else
    echo "ok: corbelle $args"
  fi
done
exit "$failed"
