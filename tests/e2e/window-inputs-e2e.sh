#!/usr/bin/env bash
# The window records two inputs, as a user chooses them: two null sinks A and B, a tone of its own
# into each (300 Hz into A, 900 Hz into B); the main window records the server's device at
# Monitor of A, and Record > Inputs adds Monitor of B, separate. While the take records the
# Inputs dialog is opened again: the picture of it with its level bars is kept
# (inputs-dialog-recording.png), and Cancel closes it. The take has four channels: A's tone in
# the first two, B's in the last two.
#   window-inputs-e2e.sh CORBELLE_BINARY ARTIFACT_DIR [pulse|pipewire]
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone_a=300 tone_b=900

e2e_begin_recording_run "window-inputs-${3:-pulse}" 440 "$1" "$2" "${3:-pulse}"
fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

e2e_add_sink corbelle_A A || exit 1
e2e_add_sink corbelle_B B || exit 1
e2e_play_tone "$tone_a" corbelle_A || exit 1
e2e_play_tone "$tone_b" corbelle_B || exit 1
# The server device records the default source, which its line list shows first.
pactl set-default-source corbelle_A.monitor

e2e_start_app "$artifacts/corbelle-inputs.log" || exit 1
e2e_choose_server_device "$main" || exit 1

# open_inputs: Record > Inputs; prints the dialog once it is drawn.
open_inputs() {
  local dialog
  e2e_press "$main" alt+r
  e2e_wait_popup "the Record menu did not open" >/dev/null || return 1
  xdotool key i
  dialog=$(e2e_wait_window '^Inputs$' "no Inputs dialog") || return 1
  e2e_wait_drawn "$dialog" "the Inputs dialog" || return 1
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  echo "$dialog"
}

echo "step: Record > Inputs, Monitor of B added"
dialog=$(open_inputs) || exit 1
# The new input's line has the keys once its row is there (the dialog grows by it): its list
# opened, a typed name chooses it there.
height=$(e2e_height "$dialog")
xdotool key alt+a
grown() { [ "$(e2e_height "$dialog")" -gt "$height" ]; }
e2e_wait_for "the dialog did not grow by a row" grown || exit 1
xdotool key alt+Down
popup=$(e2e_wait_popup "the new input's line list did not open") || exit 1
xdotool type --delay 40 "Monitor of B"
xdotool key Return
e2e_wait_gone "$popup" "the line list did not close on its entry" || exit 1
e2e_screenshot "$dialog" "$artifacts/inputs-dialog-idle.png"
xdotool key Return
e2e_wait_gone "$dialog" "the Inputs dialog did not close on OK" || exit 1

e2e_save_as "$main" "$work/recordings/two" || exit 1
file="$work/recordings/two.wav"
e2e_click "$main" "$E2E_START_STOP"
# Two seconds of four 16-bit channels.
e2e_wait_size "$file" $((2 * 2 * E2E_SECOND)) || exit 1

echo "step: the Inputs dialog while recording"
dialog=$(open_inputs) || exit 1
# The bars tick every 50 ms; a second shows them at the inputs' levels.
e2e_wait_size "$file" $((3 * 2 * E2E_SECOND)) || exit 1
timeout 20 import -frame -window "$dialog" "$artifacts/inputs-dialog-recording.png"
e2e_screenshot "$main" "$artifacts/recording-two-inputs.png"
xdotool key Escape
e2e_wait_gone "$dialog" "the Inputs dialog did not close on Cancel" || exit 1
e2e_stop_take "$main" || exit 1
cp "$file" "$artifacts/two-$E2E_SERVER.wav"

echo "step: the take"
channels=$(soxi -c "$file" 2>/dev/null || echo 0)
check "the take has $channels channels, four asked" "$channels == 4"
for c in 1 2 3 4; do
  heard=$({ sox "$file" -n remix "$c" stat 2>&1 || true; } | awk '/Rough +frequency/ { print $3 }')
  tone=$tone_a
  [ "$c" -le 2 ] || tone=$tone_b
  check "channel $c: $heard Hz is $tone Hz" "${heard:-0} > 0.97 * $tone && ${heard:-0} < 1.03 * $tone"
done

e2e_close_app "$main" || exit 1
[ "$fail" -eq 0 ] || exit 1
echo "e2e window inputs (${3:-pulse}): passed"
