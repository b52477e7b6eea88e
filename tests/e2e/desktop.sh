# Shell helpers for end-to-end runs: a private X display with a window manager, and mouse and
# keyboard input through xdotool. Sourced by the end-to-end scripts.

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
  [ -n "${E2E_WM_PID:-}" ] && kill "$E2E_WM_PID" 2>/dev/null || true
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  # Gone for good before the next desktop (of this run or the next) looks for a free display.
  [ -n "${E2E_WM_PID:-}" ] && wait "$E2E_WM_PID" 2>/dev/null || true
  [ -n "${E2E_XVFB_PID:-}" ] && wait "$E2E_XVFB_PID" 2>/dev/null || true
  E2E_WM_PID= E2E_XVFB_PID=
  wait 2>/dev/null || true
}

# Waits for a visible window whose title matches the pattern; prints its id.
e2e_wait_window() {
  local pattern=$1 id
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window matching '$pattern' appeared" >&2
  return 1
}

# Waits until a window is no longer visible.
e2e_wait_gone() {
  for _ in $(seq 1 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.05
  done
  return 1
}

# Prints the absolute position of a window's client area as "X Y". Asks the server rather than
# xdotool, whose figures are stale once a window manager has reparented the window.
e2e_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# Clicks at x,y in the client area of a window.
e2e_click() {
  local window=$1 x=$2 y=$3 ox oy
  read -r ox oy < <(e2e_origin "$window")
  # No --sync: it waits for motion, and there is none when the pointer is already there.
  xdotool mousemove $((ox + x)) $((oy + y)) sleep 0.1 click 1
}

e2e_screenshot() {
  local window=$1 file=$2
  import -window "$window" "$file"
}

E2E_PRIVATE_PULSE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/private-pulse.sh"

# Begins a run that records: a work folder in $work (with home/ and recordings/), the artifact
# folder, a private desktop and a private sound server whose sine source plays TONE Hz. When the
# script exits, the program in $app and a player in $player (where set) are ended, then the
# server and the desktop, and the work folder is removed.
e2e_begin_recording_run() {
  local run_name=$1 run_tone=$2
  work=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-$run_name-XXXXXX")
  mkdir -p "$artifacts" "$work/home" "$work/recordings"
  trap e2e_end_recording_run EXIT
  e2e_start_desktop "$work"
  eval "$("$E2E_PRIVATE_PULSE" start "$run_tone")"
}

e2e_end_recording_run() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${player:-}" ] && kill "$player" 2>/dev/null || true
  [ -n "${CORBELLE_PULSE_DIR:-}" ] && "$E2E_PRIVATE_PULSE" stop || true
  e2e_stop_desktop
  rm -rf "$work"
}
