#!/usr/bin/env bash
# End-to-end, a typed rate as a user types it: "12000x" over the rate box's selected text leaves
# "12000" (the letter refused, no rate of the list completed), and the take that follows is
# recorded at 12000 Hz with no warning. Prints the rate and channels ffprobe reads.
#   rate-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run e2e-rate 440 "$@"

e2e_start_app "$artifacts/corbelle.log" || exit 1
echo "step: typing 12000x"
e2e_type_rate "$main" 12000x
e2e_screenshot "$main" "$artifacts/typed.png"
echo "step: recording"
e2e_start_take "$main" typed-rate || exit 1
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
