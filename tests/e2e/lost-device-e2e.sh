#!/usr/bin/env bash
# The sound server goes away mid-recording: the real binary records from a private sound server,
# which is then killed. The recording stops as on a write error, a warning box says so, the
# program goes on and the file is a valid WAV of what was recorded.
#   lost-device-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
binary=$(realpath "$1")
artifacts=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
source "$here/take.sh"

e2e_begin_recording_run lost 440

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_prepare_take "$main" "$work/recordings/take"
file="$work/recordings/take.wav"
e2e_click "$main" $E2E_START_STOP
e2e_wait_size "$file" $((3 * E2E_SECOND + E2E_HEADER))

echo "step: the sound server is killed"
kill -KILL "$CORBELLE_PULSE_PID"
warning=$(e2e_wait_warning 15 "with the sound server") || exit 1
[ -n "$warning" ] || { echo "FAIL: no warning within 15 s of the server's end" >&2; exit 1; }
sleep 0.3
e2e_screenshot "$warning" "$artifacts/warning.png"
xdotool windowactivate --sync "$warning" 2>/dev/null || true
xdotool key Return
e2e_wait_gone "$warning" || { echo "FAIL: the warning did not close" >&2; exit 1; }
sleep 0.3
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
