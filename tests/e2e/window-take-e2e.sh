#!/usr/bin/env bash
# The window's take is as long as the user recorded: the real binary under Xvfb on a private
# PulseAudio or PipeWire server, whose null sink plays a tone and whose monitor is the default
# source. Start is clicked, then Stop once the file holds three seconds; the take's length is
# within 0.2 s of the time between the two clicks, measured here. The take is kept.
#   window-take-e2e.sh CORBELLE_BINARY ARTIFACT_DIR pulse|pipewire
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=1000

e2e_begin_recording_run "window-take-$3" 440 "$1" "$2" "$3"
echo "server: $E2E_SERVER_NAME"
e2e_play_tone "$tone" || exit 1
pactl set-default-source corbelle_null.monitor

e2e_start_app "$artifacts/corbelle-$3.log" || exit 1
file="$work/recordings/take.wav"
e2e_prepare_take "$main" "$work/recordings/take" || exit 1
echo "step: Start, then Stop once the file holds three seconds"
e2e_click "$main" "$E2E_START_STOP"
started=$(date +%s.%N)
e2e_wait_size "$file" $((3 * E2E_SECOND + E2E_HEADER)) || exit 1
e2e_click "$main" "$E2E_START_STOP"
stopped=$(date +%s.%N)
e2e_wait_idle "$main" || exit 1
e2e_close_app "$main" || exit 1

cp "$file" "$artifacts/take-$3.wav"
seconds=$(sox --i -D "$file")
frequency=$(sox "$file" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ { print $3 }')
awk -v d="$seconds" -v a="$started" -v b="$stopped" -v f="$frequency" -v t="$tone" \
  -v server="$E2E_SERVER_NAME" 'BEGIN {
  clicks = b - a
  printf "on %s: %.3f s between the clicks, the take holds %.3f s (%+.3f s), %s Hz\n", server, clicks, d, d - clicks, f
  if (d < clicks - 0.2 || d > clicks + 0.2) { print "FAIL: the take is not within 0.2 s of the time between the clicks"; exit 1 }
  if (f < 0.97 * t || f > 1.03 * t) { print "FAIL: frequency " f " Hz is not the tone of " t " Hz"; exit 1 }
  print "e2e window take: 1 passed, 0 failed" }'
