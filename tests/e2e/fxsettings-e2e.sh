#!/usr/bin/env bash
# End-to-end, the effects settings window while a recording runs: the real binary under Xvfb with
# a window manager and a private sound server. Start recording, open "Settings", check that
# Escape leaves the window open and that the file keeps growing while it is open, take a
# screenshot of each of its four pages, close it by the window manager's close command, stop, and
# let sox read the file back.
#   fxsettings-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
binary=$(realpath "$1")
artifacts=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
source "$here/take.sh"
readonly tone=1000 bytes_per_second=176400

e2e_begin_recording_run fx-e2e "$tone"

# Positions in the client areas, in pixels at 96 dpi (twips / 15).
readonly device_list="203 40" server_entry="300 62" browse="678 39" start_stop="296 147"
readonly settings="633 164"
readonly tabs=("35 18 echo" "95 18 shift" "165 18 equalizer" "232 18 amplifier")
# The equalizer's picture, inside its border, in the settings window.
readonly curve=177x19+144+49

size() { stat -c %s "$file" 2>/dev/null || echo 0; }
# Waits until the file holds at least the given number of bytes; the test source delivers in
# bursts of about two seconds, so each wait allows several.
wait_size() {
  for _ in $(seq 1 200); do
    [ "$(size)" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
fail() { echo "FAIL: $*" >&2; exit 1; }

e2e_start_app "$artifacts/corbelle-fx.log" || exit 1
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
e2e_wait_gone "$save" || fail "the save dialog did not close"
sleep 0.3

echo "step: recording"
file="$work/recordings/take.wav"
e2e_click "$main" $start_stop
wait_size $((bytes_per_second / 2)) || fail "the recording did not start: $(ls -l "$file" 2>&1)"

echo "step: the settings window"
e2e_click "$main" $settings
fx=$(e2e_wait_window '^effects settings$')
sleep 0.5
xdotool windowactivate --sync "$fx" 2>/dev/null || true
xdotool key Escape
sleep 0.5
xwininfo -id "$fx" | grep -q IsViewable || fail "Escape closed the settings window"

# What the window asks of the window manager: a utility window owned by the main window, of one
# fixed size, whose functions leave out minimizing and maximizing (0x08, 0x10 of the Motif hints;
# a window manager may still draw those buttons, but they do nothing).
props=$(xprop -id "$fx" _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR WM_NORMAL_HINTS)
echo "$props" | grep -q '_NET_WM_WINDOW_TYPE_UTILITY' || fail "not a tool window: $props"
owner=$(echo "$props" | awk '/WM_TRANSIENT_FOR/ {print $NF}')
[ $((owner)) -eq $((main)) ] || fail "owned by $owner, not by the main window $main"
functions=$(echo "$props" | awk -F', ' '/_MOTIF_WM_HINTS/ {print $2}')
[ $((functions & 0x18)) -eq 0 ] || fail "the window may be minimized or maximized ($functions)"
echo "$props" | grep -q 'minimum size: 439 by 250' && echo "$props" | grep -q 'maximum size: 439 by 250' ||
  fail "the window's size is not fixed at 439 by 250: $props"
echo "ok: a fixed-size tool window owned by the main window"

opened=$(size)
for tab in "${tabs[@]}"; do
  read -r x y name <<<"$tab"
  e2e_click "$fx" "$x" "$y"
  sleep 0.4
  e2e_screenshot "$fx" "$artifacts/settings-$name.png"
done
e2e_screenshot root "$artifacts/screen-while-settings.png" # both windows, the display moving
# Two seconds more of sound while the window stays open, and the size never goes back.
last=$opened
for _ in $(seq 1 100); do
  now=$(size)
  [ "$now" -ge "$last" ] || fail "the file shrank from $last to $now bytes"
  last=$now
  [ "$now" -ge $((opened + 2 * bytes_per_second)) ] && break
  sleep 0.1
done
[ "$last" -ge $((opened + 2 * bytes_per_second)) ] ||
  fail "the file grew only from $opened to $last bytes while the settings window was open"
echo "ok: the file grew from $opened to $last bytes while the settings window was open"
xwininfo -id "$fx" | grep -q IsViewable || fail "the settings window closed by itself"

echo "step: closing the settings window"
xdotool windowactivate --sync "$fx" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
e2e_wait_gone "$fx" || fail "the settings window did not close"
sleep 0.3
e2e_click "$main" $start_stop
sleep 0.3

echo "step: closing"
e2e_close_app "$main" || exit 1

# The curve is drawn: the orange of a flat band line stands out of the dark background.
orange=$(convert "$artifacts/settings-equalizer.png" -crop $curve +repage -fx 'r - b' \
  -format '%[fx:maxima]' info:)
awk "BEGIN { exit !($orange > 0.4) }" || fail "no curve in the equalizer's picture ($orange)"
echo "ok: the equalizer's curve is drawn"

duration=$(sox --i -D "$file")
frequency=$(sox "$file" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}')
echo "recorded $duration s, rough frequency $frequency Hz"
awk -v d="$duration" -v f="$frequency" -v t="$tone" 'BEGIN {
  if (d < 2.5) { print "FAIL: only " d " s recorded"; exit 1 }
  if (f < 0.97 * t || f > 1.03 * t) { print "FAIL: frequency " f " Hz is not the tone of " t " Hz"; exit 1 }
  print "e2e: 1 passed, 0 failed" }'
