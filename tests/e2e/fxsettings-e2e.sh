#!/usr/bin/env bash
# End-to-end, the effects settings window while a recording runs: the real binary under Xvfb with
# a window manager and a private sound server. Start recording, open "Settings", check that
# Escape leaves the window open and that the file keeps growing while it is open, take a
# screenshot of each of its four pages, close it by the window manager's close command, stop, and
# let sox read the file back.
#   fxsettings-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=1000

e2e_begin_recording_run fx-e2e "$tone" "$@"

# Tabs of the settings window, in pixels of its client area at 96 dpi (twips / 15), each
# differing from the page shown before it (the echo page shows first), and the region of its
# pages below the tabs.
readonly tabs=("95 18 shift" "165 18 equalizer" "232 18 amplifier" "35 18 echo")
readonly pages=439x200+0+40
# The equalizer's picture, inside its border, in the settings window.
readonly curve=177x19+144+49

fail() { echo "FAIL: $*" >&2; exit 1; }

e2e_start_app "$artifacts/corbelle-fx.log" || exit 1
echo "step: recording"
e2e_start_take "$main" take || exit 1
e2e_wait_size "$file" $((E2E_SECOND / 2)) || fail "the recording did not start"

echo "step: the settings window"
e2e_click "$main" "$E2E_SETTINGS"
fx=$(e2e_wait_window '^effects settings$' "the settings window did not open") || exit 1
e2e_wait_drawn "$fx" "the settings window" "$pages" || exit 1
e2e_press "$fx" Escape

# What the window asks of the window manager: a utility window owned by the main window, of one
# fixed size, whose functions leave out minimizing and maximizing (0x08, 0x10 of the Motif hints;
# a window manager may still draw those buttons, but they do nothing).
props=$(xprop -id "$fx" _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR WM_NORMAL_HINTS)
echo "$props" | grep -q '_NET_WM_WINDOW_TYPE_UTILITY' || fail "not a tool window: $props"
owner=$(echo "$props" | awk '/WM_TRANSIENT_FOR/ {print $NF}')
[ $((owner)) -eq $((main)) ] || fail "owned by $owner, not by the main window $main"
functions=$(echo "$props" | awk -F', ' '/_MOTIF_WM_HINTS/ {print $2}')
[ $((functions & 0x18)) -eq 0 ] || fail "the window may be minimized or maximized ($functions)"
if ! grep -q 'minimum size: 439 by 250' <<<"$props" || ! grep -q 'maximum size: 439 by 250' <<<"$props"; then
  fail "the window's size is not fixed at 439 by 250: $props"
fi
echo "ok: a fixed-size tool window owned by the main window"

opened=$(e2e_size "$file")
# A page that shows after a tab's click shows that the Escape before it was handled as well.
page_changed() {
  e2e_viewable "$fx" || fail "Escape closed the settings window"
  e2e_region_changed "$fx" "$pages" "$1"
}
for tab in "${tabs[@]}"; do
  read -r x y name <<<"$tab"
  page=$(e2e_region_sum "$fx" "$pages")
  e2e_click "$fx" "$x" "$y"
  e2e_wait_for "the $name page did not show" page_changed "$page" || exit 1
  e2e_screenshot "$fx" "$artifacts/settings-$name.png"
done
echo "ok: Escape leaves the settings window open"
e2e_screenshot root "$artifacts/screen-while-settings.png" # both windows, the display moving
# Two seconds more of sound while the window stays open, and the size never goes back.
last=$opened
grown() {
  local now
  now=$(e2e_size "$file")
  [ "$now" -ge "$last" ] || fail "the file shrank from $last to $now bytes"
  last=$now
  [ "$now" -ge $((opened + 2 * E2E_SECOND)) ]
}
e2e_wait_for "the file did not grow by two seconds while the settings window was open" grown ||
  fail "it grew only from $opened to $last bytes"
echo "ok: the file grew from $opened to $last bytes while the settings window was open"
e2e_viewable "$fx" || fail "the settings window closed by itself"

echo "step: closing the settings window"
e2e_press "$fx" alt+F4
e2e_wait_gone "$fx" "the settings window did not close" || exit 1
e2e_stop_take "$main" || exit 1

echo "step: closing"
e2e_close_app "$main" || exit 1

# The curve is drawn: the orange of a flat band line stands out of the dark background.
orange=$(convert "$artifacts/settings-equalizer.png" -crop $curve +repage -fx 'r - b' \
  -format '%[fx:maxima]' info:)
awk "BEGIN { exit !($orange > 0.4) }" || fail "no curve in the equalizer's picture ($orange)"
echo "ok: the equalizer's curve is drawn"

duration=$(sox --i -D "$file")
frequency=$(sox "$file" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}')
echo "recorded $duration s, rough frequency $frequency Hz"
awk -v d="$duration" -v f="$frequency" -v t="$tone" 'BEGIN {
  if (d < 2.5) { print "FAIL: only " d " s recorded"; exit 1 }
  if (f < 0.97 * t || f > 1.03 * t) { print "FAIL: frequency " f " Hz is not the tone of " t " Hz"; exit 1 }
  print "e2e: 1 passed, 0 failed" }'
