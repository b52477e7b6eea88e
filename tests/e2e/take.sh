# Shell helpers for end-to-end runs that record: the main window's controls and the steps of
# preparing a take. Sourced after desktop.sh.

# Positions in the window's client area, in pixels at 96 dpi (the window's twips / 15).
readonly E2E_DEVICE_LIST="203 40" E2E_SERVER_ENTRY="300 62" E2E_BROWSE="678 39"
readonly E2E_START_STOP="296 147"
# Bytes of one second of 44100 Hz 16-bit stereo, and the header before them.
readonly E2E_SECOND=176400 E2E_HEADER=46

# Chooses the sound server's input and, through the save dialog, the file FILE (without .wav).
e2e_prepare_take() {
  local main=$1 file=$2 save
  e2e_click "$main" $E2E_DEVICE_LIST
  sleep 0.5
  e2e_click "$main" $E2E_SERVER_ENTRY
  sleep 0.3
  e2e_click "$main" $E2E_BROWSE
  save=$(e2e_wait_window '^Save$')
  xdotool windowactivate --sync "$save" 2>/dev/null || true
  sleep 0.5
  xdotool type --delay 10 "$file"
  xdotool key Return
  e2e_wait_gone "$save" || { echo "FAIL: the save dialog did not close" >&2; return 1; }
  sleep 0.3
}

# Waits up to 30 s until FILE holds at least BYTES; fails otherwise.
e2e_wait_size() {
  local file=$1 bytes=$2
  for _ in $(seq 1 600); do
    [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge "$bytes" ] && return 0
    sleep 0.05
  done
  echo "FAIL: $file did not reach $bytes bytes: $(ls -l "$file" 2>&1)" >&2
  return 1
}

# Prints the ids of the visible windows whose title matches the pattern, one a line.
e2e_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# Seconds of audio a reader finds in FILE: "SOX FFPROBE".
e2e_durations() {
  echo "$(sox --i -D "$1" 2>/dev/null || echo 0)" \
    "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" 2>/dev/null || echo 0)"
}

# Closes the main window and answers the closing question; fails unless Corbelle then ends with
# status 0. Clears app, the program's process id.
e2e_close_app() {
  local main=$1
  xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers alt+F4
  e2e_wait_window '^Visit$' >/dev/null || { echo "FAIL: no closing question" >&2; return 1; }
  sleep 0.3
  xdotool key Escape
  for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then
    echo "FAIL: Corbelle did not end after the closing question" >&2
    return 1
  fi
  wait "$app" || { echo "FAIL: Corbelle exited with status $?" >&2; return 1; }
  app=
}

# Starts Corbelle with its home in the run's folder and its output in LOG; sets app, its process
# id, and main, its main window, once shown.
e2e_start_app() {
  HOME="$work/home" ASAN_OPTIONS=detect_leaks=0 "$binary" >"$1" 2>&1 &
  app=$!
  main=$(e2e_wait_window '^Corbelle$') || return 1
  sleep 0.5
}

# Waits up to SECONDS for a second window of the program beside the main one (its warning box);
# prints its id, or nothing when none came. Fails, saying Corbelle died WHEN, if the program ends.
e2e_wait_warning() {
  local seconds=$1 when=$2 warning=
  for _ in $(seq 1 $((seconds * 10))); do
    warning=$(e2e_windows '^Corbelle$' | grep -vx "$main" | head -n 1 || true)
    [ -n "$warning" ] && break
    kill -0 "$app" 2>/dev/null || { echo "FAIL: Corbelle died $when" >&2; return 1; }
    sleep 0.1
  done
  echo "$warning"
}
