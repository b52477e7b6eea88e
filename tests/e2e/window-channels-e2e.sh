#!/usr/bin/env bash
# The window records four channels, as a user chooses them: a null sink of four channels plays a
# tone of its own into each (300, 500, 700 and 900 Hz, the rear left loudest, the front right
# next); its monitor, the server's default source, is recorded after Record > Channels set four
# channels (the format chooser that follows cancelled: the format follows the channels). The
# take has four channels, each its own tone; while it records, the left bar shows the loudest
# left channel (the rear left's) and the right bar the front right's. The picture of the window
# recording is kept (window-four-channels.png), the take too.
#   window-channels-e2e.sh CORBELLE_BINARY ARTIFACT_DIR [pulse|pipewire]
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tones=(300 500 700 900) levels=(0.3 0.5 0.8 0.2)
readonly chooser_title='^Select WAV output format$'

e2e_begin_recording_run "window-channels-${3:-pulse}" 440 "$1" "$2" "${3:-pulse}"
fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

e2e_play_quad_tones "${tones[@]}" "${levels[@]}" || exit 1
# The server device records the default source: the quad sink's monitor.
pactl set-default-source corbelle_quad.monitor

e2e_start_app "$artifacts/corbelle-channels.log" || exit 1
e2e_choose_server_device "$main" || exit 1
# The bars are empty before the take: where they reach is measured against this picture.
e2e_screenshot "$main" "$artifacts/idle.png"

echo "step: Record > Channels, four"
e2e_press "$main" alt+r
e2e_wait_popup "the Record menu did not open" >/dev/null || exit 1
xdotool key c
dialog=$(e2e_wait_window '^Channels$' "no Channels dialog") || exit 1
e2e_wait_drawn "$dialog" "the Channels dialog" || exit 1
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
# The count has the focus: its text selected and typed over.
xdotool key ctrl+a
xdotool type --delay 50 4
e2e_screenshot "$dialog" "$artifacts/channels-dialog.png"
xdotool key Return
e2e_wait_gone "$dialog" "the Channels dialog did not close on OK" || exit 1
# A new count opens the format chooser as the stereo box does; cancelled, the format follows.
chooser=$(e2e_wait_window "$chooser_title" "the format chooser did not open") || exit 1
e2e_press "$chooser" Escape
e2e_wait_gone "$chooser" "the format chooser did not close" || exit 1

e2e_save_as "$main" "$work/recordings/quad" || exit 1
file="$work/recordings/quad.wav"
e2e_click "$main" "$E2E_START_STOP"
# Two seconds of four 16-bit channels.
e2e_wait_size "$file" $((2 * 2 * E2E_SECOND)) || exit 1
e2e_screenshot "$main" "$artifacts/recording-four-channels.png"
# The picture of the window recording, with its frame and menu bar.
timeout 20 import -frame -window "$main" "$artifacts/window-four-channels.png"
e2e_stop_take "$main" || exit 1
cp "$file" "$artifacts/quad-$E2E_SERVER.wav"

echo "step: the take"
channels=$(soxi -c "$file" 2>/dev/null || echo 0)
check "the take has $channels channels, four asked" "$channels == 4"
for c in 1 2 3 4; do
  heard=$({ sox "$file" -n remix "$c" stat 2>&1 || true; } | awk '/Rough +frequency/ { print $3 }')
  tone=${tones[$((c - 1))]}
  check "channel $c: $heard Hz is $tone Hz" "${heard:-0} > 0.97 * $tone && ${heard:-0} < 1.03 * $tone"
done

echo "step: the bars"
# How far a bar reaches in the picture taken while recording: the last column of its row that
# differs from the idle picture. The bars are 246 pixels wide from x 98 (their box's twips / 15).
reach() {
  convert "$artifacts/idle.png" "$artifacts/recording-four-channels.png" -crop "246x1+98+$1" \
    +repage -compose difference -composite -threshold 10% txt:- |
    awk -F'[,:]' '/#FFFFFF|white/ && NR > 1 && $1 > m { m = $1 } END { print m + 0 }'
}
read -r left_row right_row <<<"$E2E_LEVEL_ROWS"
left=$(reach "$left_row")
right=$(reach "$right_row")
# The rear left's 0.8 and the front right's 0.5 of 246 pixels, the bars' smoothing and the
# tones' phases within a block allowed for.
check "the left bar reaches $left px, the rear left's 0.8 of 246" "$left > 170 && $left < 205"
check "the right bar reaches $right px, the front right's 0.5 of 246" "$right > 100 && $right < 135"

e2e_close_app "$main" || exit 1
[ "$fail" -eq 0 ] || exit 1
echo "e2e window channels (${3:-pulse}): passed"
