#!/usr/bin/env bash
# End-to-end, as a user picks the input: the real binary under Xvfb with a private sound server
# whose null sink a player feeds with a tone while its sine source (the default) hums at another
# frequency. Choose the sound-server device: the line list holds the server's sources and the
# slider moves to the default source's volume. Choose the monitor line, record, and pull the
# slider down halfway through: the file holds the tone played, not the sine, and its level falls
# with the slider; the server shows the volume the slider set.
#   mixer-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
binary=$(realpath "$1")
artifacts=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
source "$here/take.sh"
readonly sine=440 tone=1000

e2e_begin_recording_run mixer-e2e "$sine"
readonly monitor=corbelle_null.monitor
pactl set-source-volume corbelle_sine 40%
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 120 sine $tone gain -6
paplay --device=corbelle_null "$work/tone.wav" &
player=$!

# Positions in the window's client area, in pixels at 96 dpi (the window's twips / 15).
readonly device_list="203 40" server_entry="300 62" line_list="203 66" browse="678 39"
readonly start_stop="296 147" slider_end="286 94"
# The slider's groove: 206 pixels from x 83, the handle's middle row at y 94.
readonly slider_row=94 slider_left=83 slider_width=206

e2e_start_app "$artifacts/corbelle-mixer.log" || exit 1
e2e_screenshot "$main" "$artifacts/mixer-idle.png"

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }
# How far along the groove the slider's handle stands: the last column on the handle's row that
# differs from the idle picture (where the handle stands at 0), so the filled groove left of the
# handle does not count, less half the handle's width.
handle_x() {
  convert "$artifacts/mixer-idle.png" "$1" -crop "${slider_width}x1+${slider_left}+${slider_row}" \
    +repage -compose difference -composite -threshold 10% txt:- |
    awk -F'[,:]' '/#FFFFFF|white/ && NR > 1 && $1 > m { m = $1 } END { print m - 6 }'
}

echo "step: the sound-server device"
e2e_click "$main" $device_list
sleep 0.5
e2e_click "$main" $server_entry
sleep 0.5
e2e_screenshot "$main" "$artifacts/mixer-device.png"
x=$(handle_x "$artifacts/mixer-device.png")
# The sine's 40 %: the handle, about 12 pixels wide, stands near 40 % of the free groove.
check "the slider moved to the sine's volume (handle at $x of $slider_width)" \
  "$x > 0.3 * $slider_width && $x < 0.5 * $slider_width"
check "the volume written back is the sine's own ($(pactl get-source-volume corbelle_sine | head -1))" \
  "$(pactl get-source-volume corbelle_sine | grep -c ' 40% ')"

echo "step: the line list holds the server's sources; the monitor is chosen"
e2e_click "$main" $line_list
sleep 0.5
# The open list is a window of its own: the picture is taken of the screen.
read -r ox oy < <(e2e_origin "$main")
import -window root -crop "400x200+${ox}+${oy}" +repage "$artifacts/mixer-lines.png" || true
xdotool key Home Return
sleep 0.5
chosen=$(pactl get-default-source)
check "choosing the first line made the monitor the recorded source ($chosen)" \
  "\"$chosen\" == \"$monitor\""
e2e_screenshot "$main" "$artifacts/mixer-monitor.png"
x=$(handle_x "$artifacts/mixer-monitor.png")
check "the slider shows the monitor's full volume (handle at $x)" "$x > 0.85 * $slider_width"

echo "step: the save dialog"
e2e_click "$main" $browse
save=$(e2e_wait_window '^Save$')
xdotool windowactivate --sync "$save" 2>/dev/null || true
sleep 0.5
xdotool type --delay 10 "$work/recordings/take"
xdotool key Return
e2e_wait_gone "$save" || { echo "FAIL: the save dialog did not close" >&2; exit 1; }
sleep 0.3

echo "step: recording, the slider pulled down halfway through"
file="$work/recordings/take.wav"
wait_bytes() {
  for _ in $(seq 1 300); do
    [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge "$1" ] && return 0
    sleep 0.05
  done
  echo "FAIL: the file did not reach $1 bytes: $(ls -l "$file" 2>&1)" >&2
  exit 1
}
e2e_click "$main" $start_stop
wait_bytes $((3 * 176400))
# The handle stands at the end; a click on it gives the slider the keys without moving it.
e2e_click "$main" $slider_end
xdotool key --delay 20 Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down \
  Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down
marker=$(stat -c %s "$file")
wait_bytes $((marker + 3 * 176400))
e2e_screenshot "$main" "$artifacts/mixer-recording.png"
e2e_click "$main" $start_stop
sleep 0.3
shown=$(pactl get-source-volume $monitor | head -1)
echo "monitor volume after the slider: $shown"
check "the slider set the monitor's volume to about half" "$(echo "$shown" | grep -c ' 5[01]% ')"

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
