# shellcheck shell=bash
# Shell helpers for end-to-end runs: a private X display with a window manager, and mouse and
# keyboard input through xdotool, and waits for what a step shows. Sourced through take.sh.
# shellcheck source=server.sh
source "$(dirname "${BASH_SOURCE[0]}")/server.sh"

# Starts Xvfb on a free display number at 96 dpi and openbox on it; exports DISPLAY.
e2e_start_desktop() {
  local workdir=$1 attempt
  # Right after another run's desktop went away, or beside another one starting, a new server
  # can announce a display it then does not serve, and openbox finds no display there: such a
  # desktop is started again, a few times at most.
  for attempt in 1 2 3; do
    if e2e_start_x_server "$workdir" "$attempt" && e2e_start_window_manager "$workdir"; then
      return 0
    fi
    e2e_stop_desktop
  done
  echo "desktop did not start; the X server's log:" >&2
  cat "$workdir/xvfb.log" >&2
  echo "the window manager's log:" >&2
  cat "$workdir/openbox.log" >&2 2>/dev/null || true
  return 1
}

# One try of Xvfb: true once the server it announced takes connections.
e2e_start_x_server() {
  local workdir=$1 attempt=$2 number=
  local fifo="$workdir/displayfd-$attempt"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$fifo" >"$workdir/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  read -r number <"$fifo" || return 1
  export DISPLAY=":$number"
  for _ in $(seq 1 100); do
    xprop -root >/dev/null 2>&1 && return 0
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# One try of openbox: true once it owns the screen, that is once it has set its supporting-WM
# property. On a loaded machine (the end-to-end runs share it with other tests) that can take
# several seconds.
e2e_start_window_manager() {
  local workdir=$1
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  for _ in $(seq 1 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$E2E_WM_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

e2e_stop_desktop() {
  local pid
  for pid in ${E2E_WM_PID:-} ${E2E_XVFB_PID:-}; do kill "$pid" 2>/dev/null || true; done
  # Gone for good before the next desktop (of this run or the next) looks for a free display.
  for pid in ${E2E_WM_PID:-} ${E2E_XVFB_PID:-}; do wait "$pid" 2>/dev/null || true; done
  E2E_WM_PID='' E2E_XVFB_PID=''
  wait 2>/dev/null || true
}

# Prints the ids of the visible windows whose title matches the pattern, one a line.
e2e_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
e2e_has_window() { [ -n "$(e2e_windows "$1")" ]; }

# Waits for a visible window whose title matches PATTERN; prints its id. e2e_wait_window PATTERN
# [WHAT]: WHAT says what did not happen when it does not come.
e2e_wait_window() {
  e2e_wait_for "${2:-no window matching $1 appeared}" e2e_has_window "$1" || return 1
  e2e_windows "$1" | head -n 1
}

e2e_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
e2e_unmapped() { ! e2e_viewable "$1"; }

# Waits until a window is no longer visible; fails with "FAIL: WHAT" otherwise.
e2e_wait_gone() { e2e_wait_for "$2" e2e_unmapped "$1"; }

# Prints the id of the program's open popup (a combo box's list: a window of its own, placed
# by the program itself rather than by the window manager), if there is one.
e2e_popup() {
  local window
  for window in $(xdotool search --onlyvisible --class corbelle 2>/dev/null || true); do
    if xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      echo "$window"
      return 0
    fi
  done
}
e2e_has_popup() { [ -n "$(e2e_popup)" ]; }

# Waits for the program's popup; prints its id.
e2e_wait_popup() {
  e2e_wait_for "$1" e2e_has_popup || return 1
  e2e_popup
}

# Takes a window's picture: e2e_import WINDOW ARGUMENTS... for import -window. A window that is
# gone (the program ended) fails at once: import would wait for one to be picked with the mouse.
# The main window's picture starts below its menu bar, where the positions of take.sh start.
e2e_import() {
  local window=$1
  shift
  if [ "$window" != root ]; then xwininfo -id "$window" >/dev/null 2>&1 || return 1; fi
  if [ "$window" = "${main:-}" ] && [ "${E2E_TOP:-0}" -gt 0 ]; then
    timeout 20 import -window "$window" miff:- | convert miff:- -chop "0x$E2E_TOP" "$@"
  else
    timeout 20 import -window "$window" "$@"
  fi
}

# A checksum of a region (WIDTHxHEIGHT+X+Y) of a window's picture, for waiting on what a step
# shows only in pixels.
e2e_region_sum() {
  { e2e_import "$1" -crop "$2" +repage rgb:- 2>/dev/null || true; } | md5sum | cut -d ' ' -f 1
}

# e2e_region_changed WINDOW REGION SUM: true once the region's checksum is no longer SUM;
# e2e_region_matches: true once it is.
e2e_region_changed() { [ "$(e2e_region_sum "$1" "$2")" != "$3" ]; }
e2e_region_matches() { [ "$(e2e_region_sum "$1" "$2")" = "$3" ]; }

# True once the window (or a region of it) has been drawn: a window not yet drawn is of one
# colour.
e2e_drawn() {
  local colours
  colours=$(e2e_import "$1" ${2:+-crop "$2" +repage} -format '%k' info: 2>/dev/null) || return 1
  [ "${colours:-0}" -gt 1 ]
}

# Waits until the window (or a region of it) is drawn: e2e_wait_drawn WINDOW NAME [REGION], NAME
# saying in the failure which window was not.
e2e_wait_drawn() { e2e_wait_for "$2 was not drawn" e2e_drawn "$1" "${3:-}"; }

# Prints the absolute position of a window's client area as "X Y". Asks the server rather than
# xdotool, whose figures are stale once a window manager has reparented the window.
e2e_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

e2e_height() { xwininfo -id "$1" | awk '/^ *Height:/ {print $NF}'; }

# Clicks at a position in the client area of a window: e2e_click WINDOW X Y, or WINDOW "X Y". In
# the main window the position is below the menu bar, as take.sh's are.
e2e_click() {
  local window=$1 x y ox oy
  shift
  read -r x y <<<"$*"
  read -r ox oy < <(e2e_origin "$window")
  if [ "$window" = "${main:-}" ]; then y=$((y + ${E2E_TOP:-0})); fi
  # No --sync: it waits for motion, and there is none when the pointer is already there. The
  # server handles the move before the click, and the program gets them in that order.
  xdotool mousemove $((ox + x)) $((oy + y)) click 1
}

# Gives a window the keyboard, then presses the keys on it.
e2e_press() {
  local window=$1
  shift
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

e2e_screenshot() {
  local window=$1 file=$2
  e2e_import "$window" "$file"
}

# Begins a run that records: e2e_begin_recording_run NAME TONE BINARY ARTIFACT_DIR [SERVER] sets
# binary and artifacts, makes a work folder in $work (with home/ and recordings/) and the
# artifact folder, and starts a private desktop and a private sound server (SERVER: pulse, the
# default, or pipewire; see server.sh) whose sine source plays TONE Hz. When the script exits,
# the program in $app and a player in $player (where set) are ended, then the server and the
# desktop, and the work folder is removed.
e2e_begin_recording_run() {
  local run_name=$1 run_tone=$2
  # shellcheck disable=SC2034 # for e2e_start_app in take.sh
  binary=$(realpath "$3")
  artifacts=$(realpath -m "$4")
  work=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-$run_name-XXXXXX")
  mkdir -p "$artifacts" "$work/home" "$work/recordings"
  trap e2e_end_recording_run EXIT
  e2e_start_desktop "$work"
  e2e_start_server "${5:-pulse}" "$run_tone" || exit 1
}

e2e_end_recording_run() {
  local pid
  for pid in ${app:-} ${player:-}; do kill "$pid" 2>/dev/null || true; done
  e2e_stop_server
  e2e_stop_desktop
  rm -rf "$work"
}
