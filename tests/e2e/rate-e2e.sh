#!/usr/bin/env bash
# End-to-end, a typed rate as a user types it: "12000x" over the rate box's selected text leaves
# "12000" (the letter refused, no rate of the list completed); letters pasted with Shift+Insert
# and a middle-click (a word of the file box's name) are refused as well; and the take that
# follows is recorded at 12000 Hz with no warning. Prints the rate and channels ffprobe reads.
#   rate-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run e2e-rate 440 "$@"

e2e_start_app "$artifacts/corbelle.log" || exit 1
file="$work/recordings/typed-rate.wav"
e2e_prepare_take "$main" "${file%.wav}" || exit 1
echo "step: typing 12000x"
e2e_type_rate "$main" 12000x
e2e_screenshot "$main" "$artifacts/typed.png"
typed=$(e2e_region_sum "$main" "$E2E_RATE_DIGITS")
echo "step: pasting letters"
# A word of the file box's name selected (X's primary selection) and copied (the clipboard).
read -r fx fy <<<"$(awk -F'[x+]' '{ printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2 }' <<<"$E2E_FILE_BOX")"
read -r ox oy < <(e2e_origin "$main")
xdotool mousemove $((ox + fx)) $((oy + fy + E2E_TOP)) click --repeat 2 1
xdotool key ctrl+c
e2e_click "$main" "$E2E_RATE_TEXT"
xdotool key End shift+Insert
read -r rx ry <<<"$E2E_RATE_TEXT"
xdotool mousemove $((ox + rx)) $((oy + ry + E2E_TOP)) click 2
# The text cursor back after the digits, where it stood when they were typed.
xdotool key End
e2e_screenshot "$main" "$artifacts/pasted.png"
[ "$(e2e_region_sum "$main" "$E2E_RATE_DIGITS")" = "$typed" ] ||
  { echo "FAIL: Shift+Insert or a middle-click put letters into the rate box (pasted.png)" >&2; exit 1; }
echo "ok: the pasted letters were refused"
echo "step: recording"
e2e_click "$main" "$E2E_START_STOP"
# Two seconds of 12000 Hz 16-bit stereo.
e2e_wait_size "$file" $((2 * 12000 * 4 + E2E_HEADER)) || exit 1
e2e_stop_take "$main" || exit 1
[ -z "$(e2e_warning)" ] || { echo "FAIL: a warning box is open" >&2; exit 1; }
e2e_close_app "$main" || exit 1
cp "$file" "$artifacts/"
probe=$(ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 "$file")
echo "take: $probe"
[ "$probe" = "12000,2" ] || { echo "FAIL: the take is not 12000 Hz stereo" >&2; exit 1; }
echo "PASS"
