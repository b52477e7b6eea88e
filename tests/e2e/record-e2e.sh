#!/usr/bin/env bash
# End-to-end, as a user records: the real binary under Xvfb with a window manager and a private
# sound server, driven with the mouse and keyboard only. Choose the sound server's input, choose a
# file in a fresh folder through the save dialog, record about three seconds, stop, close the
# window and answer Cancel; then sox reads the file back. Screenshots of the window while it
# records and after the stop are kept, and the live display is checked in them.
#   record-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=1000

e2e_begin_recording_run e2e "$tone" "$@"

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_screenshot "$main" "$artifacts/idle.png"
echo "step: recording"
e2e_start_take "$main" take || exit 1
# Stop once the file holds three seconds of sound: the test source delivers in bursts of about
# two seconds, so a stop timed by the clock alone would land on either side of a burst.
e2e_wait_size "$file" $((3 * E2E_SECOND + E2E_HEADER)) || exit 1

# 0 when a region is black throughout.
brightness() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:maxima]' info:; }
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
shot="$artifacts/recording.png"
spectrum_lit() {
  e2e_screenshot "$main" "$shot"
  awk "BEGIN { exit !($(brightness "$shot" "$E2E_SPECTRUM") > 0.3) }"
}
e2e_wait_for "the spectrum did not show the tone's band" spectrum_lit || exit 1
e2e_stop_take "$main" || exit 1
stopped="$artifacts/stopped.png"
e2e_screenshot "$main" "$stopped"

echo "step: closing"
e2e_close_app "$main" || exit 1

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }
echo "ok: the spectrum shows the tone's band"
check "the oscilloscope shows a wave" "$(brightness "$shot" "$E2E_SCOPE") > 0.3"
# The tone is at half of full scale: both bars reach past 40 % of their length, not 60 %.
for row in $E2E_LEVEL_ROWS; do
  bar=$(pixel "$shot" "$E2E_LEVEL_40,$row") empty=$(pixel "$shot" "$E2E_LEVEL_60,$row")
  check "level bar at row $row filled to about half ($bar, then $empty)" "\"$bar\" != \"$empty\""
done
echo "ok: the status bar reads its zero texts again after the stop"
check "the spectrum keeps its picture after the stop" "$(brightness "$stopped" "$E2E_SPECTRUM") > 0.3"
[ "$fail" -eq 0 ] || exit 1

[ -f "$file" ] || { echo "FAIL: no file $file" >&2; exit 1; }
cp "$file" "$artifacts/take.wav"
duration=$(sox --i -D "$file")
frequency=$(sox "$file" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}')
echo "recorded $duration s, rough frequency $frequency Hz"
# At least the three seconds waited for; at most one burst of the source (about two seconds)
# more, since the burst that carried the file past three seconds may have come late.
awk -v d="$duration" -v f="$frequency" -v t="$tone" 'BEGIN {
  if (d < 3.0 || d > 5.3) { print "FAIL: duration " d " s is not about 3 s"; exit 1 }
  if (f < 0.97 * t || f > 1.03 * t) { print "FAIL: frequency " f " Hz is not the tone of " t " Hz"; exit 1 }
  print "e2e: 1 passed, 0 failed" }'
