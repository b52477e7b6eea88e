#!/usr/bin/env bash
# End-to-end, the first ten minutes of a new user: the program started with nothing remembered
# records with Start alone, from the system's default device (the device list's first entry)
# into the music folder; the take holds the tone. Screenshots of the window are kept.
#   first-take-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=440

e2e_begin_recording_run first-take "$tone" "$@"
music="$work/home/Music"
mkdir -p "$music"
takes() { find "$music" -maxdepth 1 -name 'Recording *.wav' | sort; }
has_take() { [ -n "$(takes)" ]; }
# A take, or the warning a Start without a device gives instead.
take_or_warning() { has_take || e2e_has_warning; }

echo "step: the first start"
e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_screenshot "$main" "$artifacts/first-start.png"
e2e_click "$main" "$E2E_START_STOP"
e2e_wait_for "Start alone made no take in $music" take_or_warning || exit 1
if ! has_take; then
  e2e_screenshot "$(e2e_warning)" "$artifacts/warning.png"
  echo "FAIL: Start alone warned instead of recording (warning.png)" >&2
  exit 1
fi
file=$(takes | head -n 1)
e2e_wait_size "$file" $((2 * E2E_SECOND + E2E_HEADER)) || exit 1
e2e_screenshot "$main" "$artifacts/recording.png"
e2e_stop_take "$main" || exit 1
e2e_screenshot "$main" "$artifacts/stopped.png"
e2e_close_app "$main" || exit 1
cp "$file" "$artifacts/take.wav"

frequency=$(sox "$file" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}')
read -r duration _ <<<"$(e2e_durations "$file")"
echo "take: $(basename "$file"), $duration s, rough frequency $frequency Hz"
awk -v d="$duration" -v f="$frequency" -v t="$tone" 'BEGIN {
  if (d < 2.0) { print "FAIL: the take holds " d " s"; exit 1 }
  if (f < 0.97 * t || f > 1.03 * t) { print "FAIL: the take is not the tone of " t " Hz"; exit 1 }
  print "ok: the first Start recorded the default device" }'
echo "e2e: 1 passed, 0 failed"
