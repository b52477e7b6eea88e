#!/usr/bin/env bash
# End-to-end, an equalizer band moved and the effects' boxes ticked and unticked while recording a
# steady tone: the real binary under Xvfb with a window manager and a private sound server playing
# 440 Hz. Switch the equalizer on, start recording, open "Settings", move the 1 kHz band's slider
# six steps with the keyboard, each step in a later block than the one before, close it, tick and
# untick the Amplifier, Echo and Phase Shift boxes, each click in a later block, stop, and read the
# take back with sox: its largest second difference (s[n] - 2 s[n-1] + s[n-2], where a step of the
# sound shows at its full height) must stay within what the tone itself gives at its loudest.
#   fxclick-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=440

e2e_begin_recording_run fxclick-e2e "$tone" "$@"
# A fifth of full scale rather than half: the phase shift (dry and wet at 1) and the echo over the
# amplifier would clip the tone, and a clipped tone's corners are steps of its own.
pactl set-source-volume corbelle_sine 58%

# The main window's "Equalizer" box (its square, and the whole box); in the settings window the
# equalizer's tab, the handle of the 1 kHz band's slider standing at 0 dB, and the curve's picture.
readonly eq_box="478 182" eq_box_region=81x16+468+174
# The Amplifier, Echo and Phase Shift boxes: the square to click, and the whole box.
readonly boxes=("478 162:81x16+468+154" "388 162:81x16+378+154" "388 182:81x16+378+174")
readonly eq_tab="165 18" band_1khz="219 137" curve=177x19+144+49
# Bytes of two blocks as captured (5120 16-bit samples each): a step waits for them, so that the
# next one reaches the chain between two later blocks.
readonly two_blocks=20480

fail() { echo "FAIL: $*" >&2; exit 1; }

e2e_start_app "$artifacts/corbelle-fxclick.log" || exit 1
echo "step: the equalizer on"
box=$(e2e_region_sum "$main" "$eq_box_region")
e2e_click "$main" "$eq_box"
e2e_wait_for "the Equalizer box was not checked" e2e_region_changed "$main" "$eq_box_region" "$box" ||
  exit 1

echo "step: recording"
e2e_start_take "$main" take || exit 1
e2e_wait_size "$file" "$E2E_SECOND" || fail "the recording did not start"

echo "step: the 1 kHz band, six steps"
e2e_click "$main" "$E2E_SETTINGS"
fx=$(e2e_wait_window '^effects settings$' "the settings window did not open") || exit 1
e2e_wait_drawn "$fx" "the settings window" || exit 1
e2e_click "$fx" "$eq_tab"
e2e_wait_drawn "$fx" "the equalizer's curve" "$curve" || exit 1
flat=$(e2e_region_sum "$fx" "$curve")
e2e_click "$fx" "$band_1khz" # the handle: the slider takes the keyboard and stays where it is
for step in 1 2 3 4 5 6; do
  size=$(e2e_size "$file")
  e2e_press "$fx" Up
  e2e_wait_size "$file" $((size + two_blocks)) || fail "the recording stopped at step $step"
done
e2e_wait_for "the curve did not move with the band" e2e_region_changed "$fx" "$curve" "$flat" ||
  exit 1
e2e_screenshot "$fx" "$artifacts/settings-band-moved.png"
e2e_wait_size "$file" $(($(e2e_size "$file") + E2E_SECOND / 2)) || fail "the recording stopped"

e2e_press "$fx" alt+F4
e2e_wait_gone "$fx" "the settings window did not close" || exit 1

# Each click waits for the box to change and for two blocks more on the disk, so that the next
# reaches the chain in a later block.
for box in "${boxes[@]}"; do
  for click in ticked unticked; do
    echo "step: the box at ${box%%:*} $click"
    size=$(e2e_size "$file")
    shown=$(e2e_region_sum "$main" "${box#*:}")
    e2e_click "$main" "${box%%:*}"
    e2e_wait_for "the box at ${box%%:*} was not $click" e2e_region_changed "$main" "${box#*:}" \
      "$shown" || exit 1
    e2e_wait_size "$file" $((size + two_blocks)) || fail "the recording stopped at ${box%%:*}"
  done
done
e2e_stop_take "$main" || exit 1
echo "step: closing"
e2e_close_app "$main" || exit 1
cp "$file" "$artifacts/take-band-moved.wav"

# sox writes each frame as a line: the time, then each channel in -1..1.
sox "$file" -t dat - | awk -v tone="$tone" '
  /^;/ { next }
  {
    n++
    for (c = 1; c <= 2; c++) {
      s = $(c + 1) * 32768
      peak = (s > peak) ? s : (-s > peak ? -s : peak)
      if (n > 2) {
        d = s - 2 * last[c] + before[c]
        d = d < 0 ? -d : d
        if (d > largest) { largest = d; at = $1 }
      }
      before[c] = last[c]; last[c] = s
    }
  }
  END {
    own = peak * (2 - 2 * cos(2 * 3.14159265358979 * tone / 44100))
    limit = own * 1.25 + 2
    printf "peak %d, the tone'"'"'s own second difference %.1f, the take'"'"'s largest %d at %.4f s\n", peak, own, largest, at
    if (peak < 1000) { print "FAIL: the take holds no tone"; exit 1 }
    if (largest > limit) { printf "FAIL: the take steps by %d, beyond %.0f\n", largest, limit; exit 1 }
    print "e2e: 1 passed, 0 failed"
  }'
