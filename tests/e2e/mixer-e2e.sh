#!/usr/bin/env bash
# End-to-end, as a user picks the input: the real binary under Xvfb with a private sound server
# whose null sink a player feeds with a tone while its sine source (the default) hums at another
# frequency. The first start shows the sound-server device; chosen again once the sine's volume
# was raised on the server, the slider moves to it. The line list holds the server's sources, the
# default first. Choose the monitor line, boosted on the server to 150 % on the left and 75 % on
# the right: the slider stands at its end, nothing is written and the desktop's default source
# stays the sine. Record, and pull the slider down halfway through: the file holds the tone
# played, not the sine, and its level falls with the slider; the server shows the volume the
# slider set, the right channel still half the left.
#   mixer-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly sine=440 tone=1000

e2e_begin_recording_run mixer-e2e "$sine" "$@"
readonly monitor=corbelle_null.monitor
# At 0 % the sine's line puts the slider's handle where the idle picture is measured from.
pactl set-source-volume corbelle_sine 0%
pactl set-source-volume "$monitor" 150% 75%
# Quiet enough that the boost (about +10.6 dB) leaves it unclipped.
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 120 sine $tone gain -18
paplay --device=corbelle_null "$work/tone.wav" &
player=$!

e2e_start_app "$artifacts/corbelle-mixer.log" || exit 1
e2e_screenshot "$main" "$artifacts/mixer-idle.png"

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }
# How far along the groove the slider's handle stands: the last column on the handle's row that
# differs from the idle picture (where the handle stands at 0), so the filled groove left of the
# handle does not count, less half the handle's width.
handle_x() {
  convert "$artifacts/mixer-idle.png" "$1" -crop "$E2E_SLIDER" +repage -compose difference \
    -composite -threshold 10% txt:- |
    awk -F'[,:]' '/#FFFFFF|white/ && NR > 1 && $1 > m { m = $1 } END { print m - 6 }'
}
# Waits until the slider's handle moves away from where it stood, then keeps a picture in FILE.
slider_moved() {
  local before=$1 file=$2
  e2e_wait_for "the slider did not move" e2e_region_changed "$main" "$E2E_SLIDER" "$before" || exit 1
  e2e_screenshot "$main" "$file"
}

echo "step: the sound-server device"
pactl set-source-volume corbelle_sine 40%
slider=$(e2e_region_sum "$main" "$E2E_SLIDER")
e2e_choose_server_device "$main" || exit 1
slider_moved "$slider" "$artifacts/mixer-device.png"
x=$(handle_x "$artifacts/mixer-device.png")
# The sine's 40 %: the handle, about 12 pixels wide, stands near 40 % of the free groove.
check "the slider moved to the sine's volume (handle at $x of $E2E_SLIDER_WIDTH)" \
  "$x > 0.3 * $E2E_SLIDER_WIDTH && $x < 0.5 * $E2E_SLIDER_WIDTH"
check "the sine's volume stays as it was ($(pactl get-source-volume corbelle_sine | head -1))" \
  "$(pactl get-source-volume corbelle_sine | grep -c ' 40% ')"

echo "step: the line list holds the server's sources; the monitor is chosen"
slider=$(e2e_region_sum "$main" "$E2E_SLIDER")
e2e_click "$main" "$E2E_LINE_LIST"
lines=$(e2e_wait_popup "the line list did not open") || exit 1
e2e_wait_drawn "$lines" "the line list" || exit 1
# The open list is a window of its own: the picture is taken of the screen.
read -r ox oy < <(e2e_origin "$main")
e2e_import root -crop "400x200+${ox}+${oy}" +repage "$artifacts/mixer-lines.png" || true
# The default source (the sine) is the first line, the null sink's monitor the second.
xdotool key Home Down Return
e2e_wait_gone "$lines" "the line list did not close" || exit 1
slider_moved "$slider" "$artifacts/mixer-monitor.png"
check "choosing the monitor left the desktop's default source ($(pactl get-default-source))" \
  "$(pactl get-default-source | grep -c '^corbelle_sine$')"
x=$(handle_x "$artifacts/mixer-monitor.png")
check "the slider shows the monitor's boost at its end (handle at $x)" "$x > 0.85 * $E2E_SLIDER_WIDTH"
check "choosing the monitor wrote nothing ($(pactl get-source-volume "$monitor" | head -1))" \
  "$(pactl get-source-volume "$monitor" | head -1 | grep -c ' 150% .* 75% ')"

e2e_save_as "$main" "$work/recordings/take" || exit 1

echo "step: recording, the slider pulled down halfway through"
file="$work/recordings/take.wav"
e2e_click "$main" "$E2E_START_STOP"
e2e_wait_size "$file" $((3 * E2E_SECOND)) || exit 1
# The handle stands at the end; a click on it gives the slider the keys without moving it.
e2e_click "$main" "$E2E_SLIDER_END"
xdotool key --delay 20 Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down \
  Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down
monitor_halved() { pactl get-source-volume "$monitor" | head -1 | grep -q ' 5[01]% '; }
e2e_wait_for "the slider did not set the monitor's volume to about half" monitor_halved ||
  { echo "  the monitor's volume: $(pactl get-source-volume "$monitor" | head -1)" >&2; exit 1; }
marker=$(stat -c %s "$file")
e2e_wait_size "$file" $((marker + 3 * E2E_SECOND)) || exit 1
e2e_screenshot "$main" "$artifacts/mixer-recording.png"
e2e_stop_take "$main" || exit 1
shown=$(pactl get-source-volume $monitor | head -1)
echo "monitor volume after the slider: $shown"
check "the slider set the monitor's volume to about half" "$(echo "$shown" | grep -c ' 5[01]% ')"
check "the right channel kept half the left's volume" "$(echo "$shown" | grep -c ' 2[56]% ')"

echo "step: closing"
e2e_close_app "$main" || exit 1

cp "$file" "$artifacts/mixer-take.wav"
# Seconds 1 to 2.5 before the slider moved and the last 1.5 s after it.
before=$(awk -v m="$marker" 'BEGIN { print (m - 44) / 176400 }')
loud=$(sox "$file" -n trim 1 1.5 remix 1 stat 2>&1)
quiet=$(sox "$file" -n trim -1.5 remix 1 stat 2>&1)
frequency=$(echo "$loud" | awk '/Rough +frequency/ {print $3}')
loud_rms=$(echo "$loud" | awk '/RMS +amplitude/ {print $3}')
quiet_rms=$(echo "$quiet" | awk '/RMS +amplitude/ {print $3}')
echo "slider moved after ${before} s; before: ${frequency} Hz, RMS ${loud_rms}; after: RMS ${quiet_rms}"
check "the file holds the tone played ($frequency Hz), not the sine" \
  "$frequency > 0.97 * $tone && $frequency < 1.03 * $tone"
check "the level fell with the slider ($loud_rms to $quiet_rms)" \
  "$loud_rms > 0.1 && $quiet_rms < 0.3 * $loud_rms && $quiet_rms > 0.005"
[ "$fail" -eq 0 ] || exit 1
echo "e2e-mixer: 1 passed, 0 failed"
