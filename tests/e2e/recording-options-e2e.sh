#!/usr/bin/env bash
# End-to-end, the recording options as a user sets them: Record > Recording options... (its key),
# "Stop after" switched on with its mnemonic and 3 seconds typed over its whole time (Ctrl+A, then
# 000003), OK; the take started next ends by itself after exactly 3 s of 44100 Hz stereo, with no
# warning box, and the status bar says why (kept as a screenshot); OK in the dialog again puts the
# next take's options there instead.
#   recording-options-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run e2e-recording-options 440 "$@"

e2e_start_app "$artifacts/corbelle.log" || exit 1
echo "step: the dialog"
e2e_set_stop_after "$main" 000003 "$artifacts/dialog.png" || exit 1

echo "step: a take that stops by itself"
e2e_start_take "$main" timed || exit 1
e2e_wait_for "the take did not end with 3 s of data" e2e_data_is "$file" $((3 * E2E_SECOND)) || {
  ls -l "$file" >&2
  exit 1
}
e2e_screenshot "$main" "$artifacts/ended.png"
[ -z "$(e2e_warning)" ] || { echo "FAIL: a warning box is open" >&2; exit 1; }
echo "step: OK in the dialog again"
# The status bar's text beside the size and length: what the take saved and why it ended, then
# after OK the next take's options.
readonly take_text=500x16+200+210
e2e_wait_idle "$main" || exit 1
ended=$(e2e_region_sum "$main" "$take_text")
e2e_options_ok "$main" || exit 1
e2e_wait_for "OK left the ended take's text in the status bar" \
  e2e_region_changed "$main" "$take_text" "$ended" || exit 1
e2e_screenshot "$main" "$artifacts/next-take.png"
e2e_close_app "$main" || exit 1
cp "$file" "$artifacts/"
[ "$(e2e_size "$file")" -eq $((3 * E2E_SECOND + E2E_HEADER)) ] ||
  { echo "FAIL: the file is $(e2e_size "$file") bytes" >&2; exit 1; }
echo "PASS"
