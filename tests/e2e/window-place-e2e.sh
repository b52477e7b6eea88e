#!/usr/bin/env bash
# End-to-end, a remembered place at 200 %: the window was last closed at 400,300 on a desktop at
# 100 %; on the same 1024x768 screen at 200 % (QT_SCALE_FACTOR=2: 512x384 of the window's pixels)
# that place would put most of the window off the screen. It opens on the screen instead, moved
# no further than it takes: at the left edge (it is wider than the screen) with its bottom on
# the screen. A screenshot of the screen is kept.
#   window-place-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run window-place 440 "$@"
mkdir -p "$work/home/.config/corbelle"
printf '[Window]\nX=400\nY=300\n' >"$work/home/.config/corbelle/corbelle.conf"

# Started here rather than by e2e_start_app, whose positions are those of 100 %.
HOME="$work/home" QT_SCALE_FACTOR=2 ASAN_OPTIONS=detect_leaks=0 "$binary" >"$artifacts/corbelle.log" 2>&1 &
app=$!
main=$(e2e_wait_window '^Corbelle$' "no main window") || exit 1
e2e_wait_drawn "$main" "the main window" || exit 1
e2e_import root "$artifacts/screen.png"
read -r x y < <(e2e_origin "$main")
height=$(e2e_height "$main")
echo "window at $x,$y, $height pixels high, on a screen of 1024x768"
e2e_close_app "$main" || exit 1
# The window manager's border lies left of the client area, its title bar above it.
awk -v x="$x" -v y="$y" -v h="$height" 'BEGIN {
  if (x > 10) { print "FAIL: the window starts " x " pixels from the left edge, off the screen to the right"; exit 1 }
  if (y + h > 768) { print "FAIL: the window ends " y + h - 768 " pixels below the screen"; exit 1 }
  print "e2e window place: 1 passed, 0 failed" }'
