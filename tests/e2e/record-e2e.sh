#!/usr/bin/env bash
# End-to-end, as a user records: the real binary under Xvfb with a window manager and a private
# sound server, driven with the mouse and keyboard only. Choose the sound server's input, choose a
# file in a fresh folder through the save dialog, record about three seconds, stop, close the
# window and answer Cancel; then sox reads the file back. Screenshots of the window while it
# records and after the stop are kept, and the live display is checked in them.
#   record-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
binary=$(realpath "$1")
artifacts=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
source "$here/take.sh"
readonly tone=1000

e2e_begin_recording_run e2e "$tone"

# Positions in the window's client area, in pixels at 96 dpi (the window's twips / 15).
readonly device_list="203 40" server_entry="300 62" browse="678 39" start_stop="296 147"

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_screenshot "$main" "$artifacts/idle.png"

e2e_click "$main" $device_list
sleep 0.5
e2e_click "$main" $server_entry
sleep 0.3

echo "step: the save dialog"
e2e_click "$main" $browse
save=$(e2e_wait_window '^Save$')
xdotool windowactivate --sync "$save" 2>/dev/null || true
sleep 0.5
xdotool type --delay 10 "$work/recordings/take"
xdotool key Return
e2e_wait_gone "$save" || { echo "FAIL: the save dialog did not close" >&2; exit 1; }
sleep 0.3

echo "step: recording"
e2e_click "$main" $start_stop
# Stop once the file holds three seconds of sound: the test source delivers in bursts of about
# two seconds, so a stop timed by the clock alone would land on either side of a burst.
file="$work/recordings/take.wav"
readonly three_seconds=$((3 * 176400 + 46))
for _ in $(seq 1 300); do
  [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge $three_seconds ] && break
  sleep 0.05
done
[ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge $three_seconds ] ||
  { echo "FAIL: the file did not reach three seconds: $(ls -l "$file" 2>&1)" >&2; exit 1; }
sleep 0.3 # a few display ticks of the newest blocks
e2e_screenshot "$main" "$artifacts/recording.png"
e2e_click "$main" $start_stop
sleep 0.3
e2e_screenshot "$main" "$artifacts/stopped.png"

echo "step: closing"
e2e_close_app "$main" || exit 1

# Regions of the window, as WIDTHxHEIGHT+X+Y inside each picture box's border.
readonly spectrum=99x18+18+139 scope=99x18+128+139 status=712x16+0+210
# 0 when a region is black throughout.
brightness() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:maxima]' info:; }
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }
shot="$artifacts/recording.png"
check "the spectrum shows the tone's band" "$(brightness "$shot" $spectrum) > 0.3"
check "the oscilloscope shows a wave" "$(brightness "$shot" $scope) > 0.3"
# The tone is at half of full scale: both bars reach past 40 % of their 246 pixels, not 60 %.
for row in 178 193; do
  bar=$(pixel "$shot" "$((98 + 98)),$row") empty=$(pixel "$shot" "$((98 + 148)),$row")
  check "level bar at row $row filled to about half ($bar, then $empty)" "\"$bar\" != \"$empty\""
done
stopped="$artifacts/stopped.png"
check "the spectrum keeps its picture after the stop" "$(brightness "$stopped" $spectrum) > 0.3"
convert "$artifacts/idle.png" -crop $status +repage "$work/status-idle.png"
convert "$stopped" -crop $status +repage "$work/status-stopped.png"
same=$(compare -metric AE "$work/status-idle.png" "$work/status-stopped.png" null: 2>&1 || true)
check "the status bar reads its zero texts again after the stop ($same pixels differ)" "$same == 0"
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
