#!/usr/bin/env bash
# A recording cut short by a crash: the real binary records from a private sound server and is
# killed with SIGKILL once about five seconds are in the file. Nothing runs at the close, so the
# file is only readable through the header sizes kept up to date while recording: sox and
# ffprobe must find at least 3.5 s in it.
#   crash-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run crash 440 "$@"

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_start_take "$main" take || exit 1
e2e_wait_size "$file" $((5 * E2E_SECOND + E2E_HEADER))
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=
cp "$file" "$artifacts/crashed.wav"

read -r sox_seconds ffprobe_seconds < <(e2e_durations "$file")
echo "file of $(stat -c %s "$file") bytes; sox reads $sox_seconds s, ffprobe $ffprobe_seconds s"
awk -v a="$sox_seconds" -v b="$ffprobe_seconds" 'BEGIN {
  if (a < 3.5 || b < 3.5) { print "FAIL: less than 3.5 s readable after the crash"; exit 1 }
  print "e2e crash: 1 passed, 0 failed" }'
