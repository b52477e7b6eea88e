#!/usr/bin/env bash
# Makes the screenshot the AppStream metadata shows (packaging/screenshots/main-window.png, served
# from the site under screenshots/): the real main window with its frame and menu bar while it
# records a tone, on a private desktop with a private sound server, as the end-to-end runs do.
#   packaging/screenshot.sh BUILD/src/app/corbelle
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tests/e2e/take.sh
source tests/e2e/take.sh
output=$PWD/packaging/screenshots/main-window.png
scratch=$(mktemp -d)

e2e_begin_recording_run screenshot 440 "$1" "$scratch"
e2e_start_app "$scratch/corbelle.log" || exit 1
e2e_choose_server_device "$main" || exit 1
# Start with no file chosen: a take named by the time in the recordings folder, as a user's first.
e2e_press "$main" ctrl+r
# Two seconds of sound make the bars, the spectrum and the length read as a take under way.
take_grown() {
  local take
  take=$(find "$work/home" -name 'Recording *.wav' | head -n 1)
  [ -n "$take" ] && e2e_has_size "$take" $((2 * E2E_SECOND))
}
e2e_wait_for "no take of two seconds in $work/home" take_grown || exit 1
timeout 20 import -frame -window "$main" "$output"
optipng -quiet "$output" 2>/dev/null || true
e2e_stop_take "$main" || exit 1
e2e_close_app "$main" || exit 1
rm -rf "$scratch"
echo "$output: $(file -b "$output")"
