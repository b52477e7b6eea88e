#!/usr/bin/env bash
# End-to-end, the effect settings outlive a crash: the real binary under Xvfb opens "Settings",
# the amplifier's slider is moved five steps with the keyboard from its 3 dB, and the settings
# file holds 8 dB while the window is still open; the program killed with SIGKILL then leaves it
# so. A screenshot of the page is kept.
#   fxsettings-kept-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run fx-kept 440 "$@"
# The amplifier's tab in the settings window, and the region of its pages below the tabs.
readonly amplifier_tab="232 18" pages=439x200+0+40
conf="$work/home/.config/corbelle/corbelle.conf"
holds() { grep -qx "$1" "$conf" 2>/dev/null; }

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_click "$main" "$E2E_SETTINGS"
fx=$(e2e_wait_window '^effects settings$' "the settings window did not open") || exit 1
e2e_wait_drawn "$fx" "the settings window" "$pages" || exit 1
page=$(e2e_region_sum "$fx" "$pages")
e2e_click "$fx" "$amplifier_tab"
e2e_wait_for "the amplifier page did not show" e2e_region_changed "$fx" "$pages" "$page" || exit 1
# From the tab the keyboard goes on to the page's slider, which each Right moves a dB up from 3.
e2e_press "$fx" Tab Right Right Right Right Right
e2e_wait_for "the settings file does not hold 8 dB while the window is open" \
  holds AmplifyDB=8 || { grep -i amplify "$conf" >&2 || true; exit 1; }
e2e_screenshot "$fx" "$artifacts/amplifier.png"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=
holds AmplifyDB=8 || { echo "FAIL: the kill lost the setting" >&2; exit 1; }
cp "$conf" "$artifacts/"
echo "e2e effect settings kept: 1 passed, 0 failed"
