#!/usr/bin/env bash
# End-to-end, as a user records over ssh: corbelle-rec with no display at all, on a terminal (a
# pseudo-terminal made by script), recording a tone with every effect on for three seconds; then
# a take stopped with SIGTERM once the file holds two seconds. sox reads both back. The terminal's
# output and the takes are kept.
#   rec-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
readonly tone=1000 second=176400 header=46
e2e_begin_rec_run rec "$tone" "$@"

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }
frequency() { sox "$1" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}'; }

echo "step: three seconds with every effect, on a terminal"
take="$work/effects.wav"
status=0
COLUMNS=100 script -qefc "stty cols 100; '$binary' '$take' --duration 3 --amplify 3 --echo 100:0.4 \
  --phase-shift --eq 0,3,0,0,-3,0,0" "$artifacts/terminal.txt" >/dev/null || status=$?
cp "$take" "$artifacts/effects.wav"
check "exit status $status is 0" "$status == 0"
samples=$(soxi -s "$take")
check "the file holds $samples frames, exactly 132300" "$samples == 132300"
# The effects change the tone's shape; its level shows it came through them.
rms=$(sox "$take" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
check "RMS amplitude $rms: the tone reached the file" "$rms > 0.1"
# The status line is rewritten in place: carriage returns, then the summary on a line of its own.
updates=$(tr -cd '\r' <"$artifacts/terminal.txt" | wc -c)
check "the status line was drawn $updates times in place" "$updates >= 5"
grep -aEq 'L \[[# ]{20}\] R \[[# ]{20}\]' "$artifacts/terminal.txt" || { echo "FAIL: no level bars" >&2; fail=1; }
grep -aq "effects.wav: 0:03.0, 132300 frames at 44100 Hz" "$artifacts/terminal.txt" ||
  { echo "FAIL: no summary line" >&2; fail=1; }

echo "step: a take stopped with SIGTERM, not on a terminal"
take="$work/stopped.wav"
"$binary" "$take" --mono >"$artifacts/stopped.log" 2>&1 &
rec=$!
app=$rec e2e_wait_for "the file did not reach two seconds" e2e_has_size "$take" $((second + header)) ||
  { cat "$artifacts/stopped.log" >&2; exit 1; }
if grep -q 'libQt6Gui\|/platforms/' "/proc/$rec/maps"; then
  echo "FAIL: Qt's GUI library or a platform plugin is loaded" >&2
  fail=1
else
  echo "ok: QtCore alone, no platform plugin"
fi
kill -TERM "$rec"
status=0
wait "$rec" || status=$?
rec=
cp "$take" "$artifacts/stopped.wav"
check "exit status $status is 0" "$status == 0"
check "nothing written when not on a terminal" "$(wc -c <"$artifacts/stopped.log") == 0"
seconds=$(soxi -D "$take")
# The test source delivers in bursts of about two seconds: one more may come before the stop.
check "the stopped take of $seconds s holds two to four and a half" "$seconds >= 2 && $seconds <= 4.5"
check "header and size agree" "$(soxi -s "$take") * 2 + $header == $(stat -c %s "$take")"
f=$(frequency "$take")
check "rough frequency $f Hz is the tone's" "$f > 0.97 * $tone && $f < 1.03 * $tone"

[ "$fail" -eq 0 ] || exit 1
echo "e2e rec: 1 passed, 0 failed"
