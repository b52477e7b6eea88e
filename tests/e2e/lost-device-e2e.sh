#!/usr/bin/env bash
# The sound server goes away mid-recording: the real binary records from a private sound server,
# which is then killed. The recording stops as on a write error, a warning box says so, the
# program goes on and the file is a valid WAV of what was recorded.
#   lost-device-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run lost 440 "$@"

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_start_take "$main" take || exit 1
e2e_wait_size "$file" $((3 * E2E_SECOND + E2E_HEADER))

echo "step: the sound server is killed"
# shellcheck disable=SC2153 # exported by the sound server's start
kill -KILL "$CORBELLE_PULSE_PID"
warning=$(e2e_wait_warning 30 "no warning after the server's end") || exit 1
e2e_answer_warning "$warning" "$artifacts/warning.png" || exit 1
e2e_wait_idle "$main" || exit 1
e2e_screenshot "$main" "$artifacts/stopped.png"
cp "$file" "$artifacts/take.wav"

echo "step: closing"
e2e_close_app "$main" || exit 1

size=$(stat -c %s "$file")
data=$(od -An -tu4 -j42 -N4 "$file" | tr -d ' ')
read -r sox_seconds ffprobe_seconds < <(e2e_durations "$file")
echo "file of $size bytes, data size $data; sox $sox_seconds s, ffprobe $ffprobe_seconds s"
awk -v size="$size" -v data="$data" -v a="$sox_seconds" -v b="$ffprobe_seconds" 'BEGIN {
  if (data != size - 46) { print "FAIL: the header does not describe the file"; exit 1 }
  if (a < 3.0 || b < 3.0) { print "FAIL: less than the three seconds recorded"; exit 1 }
  print "e2e lost device: 1 passed, 0 failed" }'
