#!/usr/bin/env bash
# Under a file size limit (ulimit -f 2048: 2 MiB) the real binary starts, though the display's
# shared buffers are files under the same limit, and a recording that reaches the limit stops as
# on a write error: the warning box shows, the program goes on, and the file holds a valid WAV
# of what fitted.
#   filesize-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly limit_bytes=$((2048 * 1024))

e2e_begin_recording_run fsize 440 "$@"

echo "step: start-up under the limit"
e2e_start_app "$artifacts/corbelle.log" 2048 || exit 1
echo "step: recording up to the limit"
e2e_start_take "$main" take || exit 1
warning=$(e2e_wait_warning 40 "no warning at the limit") || { ls -l "$file" >&2; exit 1; }
e2e_answer_warning "$warning" "$artifacts/warning.png" || exit 1
# The window shows the stop before the warning: from here on the file keeps its size.
size=$(stat -c %s "$file")

echo "step: closing"
e2e_close_app "$main" || exit 1

[ "$(stat -c %s "$file")" -eq "$size" ] ||
  { echo "FAIL: the file grew from $size to $(stat -c %s "$file") bytes after the warning" >&2; exit 1; }
cp "$file" "$artifacts/limited.wav"

read -r sox_seconds ffprobe_seconds < <(e2e_durations "$file")
data=$(od -An -tu4 -j42 -N4 "$file" | tr -d ' ')
echo "file of $size bytes (limit $limit_bytes), data size $data; sox $sox_seconds s, ffprobe $ffprobe_seconds s"
awk -v size="$size" -v limit="$limit_bytes" -v data="$data" -v a="$sox_seconds" \
  -v b="$ffprobe_seconds" 'BEGIN {
  if (size > limit || size < limit - 20000) { print "FAIL: the file did not end at the limit"; exit 1 }
  if (data != size - 46) { print "FAIL: the header does not describe the file"; exit 1 }
  expected = data / 176400
  if (a < expected - 0.01 || b < expected - 0.01) { print "FAIL: readers find less than the data"; exit 1 }
  print "e2e file size limit: 1 passed, 0 failed" }'
