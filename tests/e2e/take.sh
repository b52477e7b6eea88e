# shellcheck shell=bash disable=SC2034 # the positions are for the scripts that source this file
# Shell helpers for end-to-end runs that record: the main window's controls and the steps of
# preparing, making and ending a take. Sourced by the end-to-end scripts; sources desktop.sh.
# shellcheck source=desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

# Positions in the window's client area below its menu bar (E2E_TOP pixels high, measured when
# the program starts), in pixels at 96 dpi (the window's twips / 15).
readonly E2E_DEVICE_LIST="203 40" E2E_LINE_LIST="203 66"
readonly E2E_BROWSE="678 39" E2E_RATE_ARROW="521 65" E2E_RATE_TEXT="470 65"
readonly E2E_SELECT_FORMAT="678 94" E2E_START_STOP="296 147" E2E_SETTINGS="633 164"
# The volume slider's handle when it stands at the end.
readonly E2E_SLIDER_END="286 94"
# Regions of the window, as WIDTHxHEIGHT+X+Y: the device list's and the file's boxes, the status
# bar, the spectrum's and the oscilloscope's pictures inside their borders, and the rate box's
# digits, between the places of its text cursor when it is empty and when it holds five digits.
readonly E2E_DEVICE_BOX=241x21+83+30 E2E_FILE_BOX=286x19+373+30 E2E_STATUS=712x16+0+210
# The size and length panels at the status bar's left, which read "Filesize: 0 Bytes" and "Length:
# 0:00" while idle whatever the bar says beside them; the top edges of their frames; where the
# take's text begins beside them.
readonly E2E_PANELS=196x16+0+210 E2E_PANEL_EDGES=196x1+0+213 E2E_TAKE_TEXT="300 218"
readonly E2E_SPECTRUM=99x18+18+139 E2E_SCOPE=99x18+128+139 E2E_RATE_DIGITS=27x10+448+60
# The slider's groove: 206 pixels from x 83, the handle's middle row at y 94.
readonly E2E_SLIDER_ROW=94 E2E_SLIDER_LEFT=83 E2E_SLIDER_WIDTH=206
readonly E2E_SLIDER="${E2E_SLIDER_WIDTH}x1+${E2E_SLIDER_LEFT}+${E2E_SLIDER_ROW}"
# The level bars: their rows, and the columns at 40 % and 60 % of their 246 pixels.
readonly E2E_LEVEL_ROWS="178 193" E2E_LEVEL_40=196 E2E_LEVEL_60=246
# Bytes of one second of 44100 Hz 16-bit stereo, and the header before them.
readonly E2E_SECOND=176400 E2E_HEADER=46
# The designed height of the area below the menu bar.
readonly E2E_DESIGNED_HEIGHT=226

# Starts Corbelle with its home in the run's folder and its output in LOG, under a file size
# limit of LIMIT blocks of 1 KiB where one is given (or ""), with the command line's further
# ARGUMENTS; sets app, its process id, and main, its main window, once it is drawn.
# E2E_IDLE_PANELS keeps the picture of the size and length panels while idle.
e2e_start_app() {
  local log=$1 limit=${2:-}
  shift $(($# < 2 ? $# : 2))
  (
    if [ -n "$limit" ]; then ulimit -f "$limit"; fi
    HOME="$work/home" ASAN_OPTIONS=detect_leaks=0 exec "$binary" "$@"
  ) >"$log" 2>&1 &
  app=$!
  main=$(e2e_wait_window '^Corbelle$' "no main window") || return 1
  E2E_TOP=0
  e2e_wait_drawn "$main" "the main window" || return 1
  E2E_TOP=$(($(e2e_height "$main") - E2E_DESIGNED_HEIGHT))
  e2e_wait_drawn "$main" "the main window" "$E2E_STATUS" || return 1
  E2E_IDLE_PANELS=$(e2e_region_sum "$main" "$E2E_PANELS")
}

# Chooses the sound server's device, the device list's first entry, as a user does (the list
# opened, its first entry taken); returns once the list has closed on it. A first start shows
# it already; choosing it again reads its line's volume again.
e2e_choose_server_device() {
  local main=$1 popup
  e2e_click "$main" "$E2E_DEVICE_LIST"
  popup=$(e2e_wait_popup "the device list did not open") || return 1
  xdotool key Home Return
  e2e_wait_gone "$popup" "the device list did not close on its entry"
}

# Chooses the file FILE (without .wav) through the save dialog; returns once the window shows
# the name.
e2e_save_as() {
  local main=$1 file=$2 before save
  before=$(e2e_region_sum "$main" "$E2E_FILE_BOX")
  e2e_click "$main" "$E2E_BROWSE"
  save=$(e2e_wait_window '^Save$') || return 1
  xdotool windowactivate --sync "$save" 2>/dev/null || true
  xdotool type --delay 10 "$file"
  xdotool key Return
  e2e_wait_gone "$save" "the save dialog did not close" || return 1
  e2e_wait_for "the file's box does not show the name chosen" \
    e2e_region_changed "$main" "$E2E_FILE_BOX" "$before"
}

# Chooses the sound server's input and, through the save dialog, the file FILE (without .wav).
e2e_prepare_take() {
  e2e_choose_server_device "$1" && e2e_save_as "$1" "$2"
}

# Types TEXT into the rate box over its whole text, as a user does: the text selected with
# shift+Home (the box refuses ctrl+a, a key that produces a character), then the keys.
e2e_type_rate() {
  e2e_click "$1" "$E2E_RATE_TEXT"
  xdotool key End shift+Home
  xdotool type --delay 50 "$2"
}

# Prepares the take NAME (the sound server's input, the file $work/recordings/NAME.wav, whose
# name it keeps in file) and starts recording it.
e2e_start_take() {
  file="$work/recordings/$2.wav"
  e2e_prepare_take "$1" "$work/recordings/$2" || return 1
  e2e_click "$1" "$E2E_START_STOP"
}

# Stops the recording; returns once the status bar reads a zero size and length again, which the
# window shows once the file is closed (beside them the bar then says what was saved).
e2e_stop_take() {
  e2e_click "$1" "$E2E_START_STOP"
  e2e_wait_idle "$1"
}

# Waits until the status bar reads a zero size and length as when the program started.
e2e_wait_idle() {
  e2e_wait_for "the status bar did not read a zero size and length again after the stop" \
    e2e_region_matches "$1" "$E2E_PANELS" "$E2E_IDLE_PANELS"
}

# Waits until FILE holds at least BYTES; fails otherwise.
e2e_wait_size() {
  local file=$1 bytes=$2
  e2e_wait_for "$file did not reach $bytes bytes" e2e_has_size "$file" "$bytes" || {
    echo "  it is: $(ls -l "$file" 2>&1)" >&2
    return 1
  }
}

# Seconds of audio a reader finds in FILE: "SOX FFPROBE".
e2e_durations() {
  echo "$(sox --i -D "$1" 2>/dev/null || echo 0)" \
    "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" 2>/dev/null || echo 0)"
}

e2e_ended() { ! e2e_running "$app"; }

# Closes the main window and answers the closing question; fails unless Corbelle then ends with
# status 0. Clears app, the program's process id.
e2e_close_app() {
  local main=$1 visit
  xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers alt+F4
  visit=$(e2e_wait_window '^Visit$' "no closing question") || return 1
  e2e_press "$visit" Escape
  e2e_wait_for "Corbelle did not end after the closing question" e2e_ended || return 1
  wait "$app" || { echo "FAIL: Corbelle exited with status $?" >&2; return 1; }
  app=
}

# Prints the id of a second window of the program beside the main one (its warning box).
e2e_warning() { e2e_windows '^Corbelle$' | grep -vx "$main" | head -n 1 || true; }
e2e_has_warning() { [ -n "$(e2e_warning)" ]; }

# Waits up to SECONDS for the program's warning box; prints its id, or fails with "FAIL: WHAT".
e2e_wait_warning() {
  E2E_WAIT=$1 e2e_wait_for "$2" e2e_has_warning || return 1
  e2e_warning
}

# Keeps a picture of the warning box WINDOW in FILE once it is drawn, then answers it with
# Return; returns once it is gone.
e2e_answer_warning() {
  local warning=$1 file=$2
  e2e_wait_drawn "$warning" "the warning" || return 1
  e2e_screenshot "$warning" "$file"
  e2e_press "$warning" Return
  e2e_wait_gone "$warning" "the warning did not close"
}

# The bytes of sound FILE's header counts (the data chunk's size).
e2e_data_bytes() { od -An -tu4 -j42 -N4 "$1" 2>/dev/null | tr -d ' '; }
e2e_data_is() { [ "$(e2e_data_bytes "$1")" = "$2" ]; }

# Switches "Stop after" on in Record > Recording options (through its key and the box's
# mnemonic), types HHMMSS over the whole of its time (Ctrl+A, then the digits) and closes the
# dialog with OK; keeps a picture of the dialog in FILE. Returns once the dialog is gone.
# Opens Record > Recording options and closes it with OK; returns once it is gone.
e2e_options_ok() {
  local main=$1 dialog
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key ctrl+shift+r
  dialog=$(e2e_wait_window '^Recording options$' "no recording options window") || return 1
  e2e_wait_drawn "$dialog" "the recording options" || return 1
  e2e_press "$dialog" Return
  e2e_wait_gone "$dialog" "the dialog did not close on OK"
}

e2e_set_stop_after() {
  local main=$1 hhmmss=$2 file=$3 dialog before
  # The time field of "Stop after", in the dialog.
  local -r field=270x20+126+99
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key ctrl+shift+r
  dialog=$(e2e_wait_window '^Recording options$' "no recording options window") || return 1
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  e2e_wait_drawn "$dialog" "the recording options" || return 1
  # The box's mnemonic clicks it a moment later; its time field is typed into once it is enabled.
  before=$(e2e_region_sum "$dialog" "$field")
  xdotool key alt+a
  e2e_wait_for "Stop after did not enable its time" \
    e2e_region_changed "$dialog" "$field" "$before" || return 1
  xdotool key Tab ctrl+a
  xdotool type --delay 50 "$hhmmss"
  e2e_screenshot "$dialog" "$file"
  xdotool key Return
  e2e_wait_gone "$dialog" "the dialog did not close on OK"
}
