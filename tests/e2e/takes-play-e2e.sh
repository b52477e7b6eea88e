#!/usr/bin/env bash
# A take played from the takes window reaches the sound server: the real binary under Xvfb on a
# private PulseAudio or PipeWire server. A 1 kHz tone is recorded for three seconds from the null
# sink's monitor; the tone then ends, a recording of the monitor starts, Ctrl+T opens the takes
# window and Space plays the newest take. The monitor must receive the take whole (no gap), at its
# level, soon after the key; Space, Space again: it goes silent and stays so. The take, the
# monitor's recording and the window's picture are kept.
#   takes-play-e2e.sh CORBELLE_BINARY ARTIFACT_DIR pulse|pipewire
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=1000 rate=44100
# The delay from the key to the tone's first frame reported, and the one that fails the run: the
# target is 0.2 s, the failure loose enough for a loaded machine.
readonly target_delay=0.2 failing_delay=1.0

e2e_begin_recording_run "takes-play-$3" 440 "$1" "$2" "$3"
echo "server: $E2E_SERVER_NAME"
e2e_play_tone "$tone" || exit 1
pactl set-default-source corbelle_null.monitor

e2e_start_app "$artifacts/corbelle-$3.log" || exit 1
echo "step: a take of three seconds of the tone"
e2e_start_take "$main" take || exit 1
e2e_wait_size "$file" $((3 * E2E_SECOND + E2E_HEADER)) || exit 1
e2e_stop_take "$main" || exit 1
cp "$file" "$artifacts/take-$3.wav"
take_seconds=$(sox --i -D "$file")
take_rms=$(sox "$file" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')

echo "step: the tone ends; the monitor is recorded"
e2e_stop_tones
e2e_wait_for "the monitor did not go silent once the tone ended" e2e_monitor_silent corbelle_null ||
  exit 1
monitor="$artifacts/monitor-$3.raw"
parecord --raw --latency-msec=20 --format=s16le --rate=$rate --channels=2 \
  --device=corbelle_null.monitor >"$monitor" 2>"$artifacts/parecord-$3.log" &
player=$!
# Half a second recorded: the recording runs before the key is pressed.
e2e_wait_size "$monitor" $((rate * 4 / 2)) || exit 1

echo "step: Ctrl+T opens the takes window"
e2e_press "$main" ctrl+t
takes=$(e2e_wait_window '^Takes$' "Ctrl+T opened no takes window") || exit 1
e2e_wait_drawn "$takes" "the takes window" || exit 1
xdotool windowactivate --sync "$takes" 2>/dev/null || true
e2e_screenshot "$takes" "$artifacts/takes-$3.png"

# e2e_key_frame KEY: presses KEY on the focused window; prints the monitor's frames recorded
# when it was pressed. What the recording holds then came a fragment or less before the key, so a
# delay measured from it is that much too long, never too short.
e2e_key_frame() {
  local bytes
  bytes=$(e2e_size "$monitor")
  xdotool key --clearmodifiers "$1"
  echo $((bytes / 4))
}

# monitor_sounds_since FRAME: true once the recording holds 0.1 s of the tone after FRAME.
monitor_sounds_since() {
  listen "$1" | awk '{ exit !($1 != "none" && $3 >= 0.1) }'
}
# monitor_has_since FRAME SECONDS: true once the recording holds SECONDS after FRAME.
monitor_has_since() {
  e2e_has_size "$monitor" "$(awk -v f="$1" -v s="$2" -v r=$rate 'BEGIN { printf "%d", (f + s * r) * 4 }')"
}

# listen FRAME: what the recording holds from FRAME on, as "FIRST LAST LOUD RMS GAP": the
# seconds after FRAME of the first and the last frame of the tone, the seconds between them, the
# level between them (RMS, full scale 1: a resampling server leaves it, not the peak, as it was)
# and the longest silence between them in seconds; "none" when it holds no
# tone. A frame is of the tone where either channel reaches 5 % of full scale; a 1 kHz sine at
# half scale stays under that for a frame or two about each zero.
listen() {
  sox -t raw -r $rate -c 2 -e signed -b 16 "$monitor" -t dat - trim "$1s" 2>/dev/null |
    awk -v rate=$rate '
      /^;/ { next }
      { a = $2 < 0 ? -$2 : $2; b = $3 < 0 ? -$3 : $3; s = a > b ? a : b
        if (s >= 0.05) {
          if (first == "") first = n
          else if (n - last - 1 > gap) gap = n - last - 1
          last = n
          squares += held + $2 * $2 + $3 * $3
          held = 0
        } else if (first != "") held += $2 * $2 + $3 * $3
        n++ }
      END {
        if (first == "") { print "none"; exit }
        printf "%.4f %.4f %.4f %.4f %.4f\n", first / rate, last / rate, (last - first + 1) / rate, sqrt(squares / (2 * (last - first + 1))), gap / rate
      }'
}

echo "step: Space plays the take"
key=$(e2e_key_frame space)
e2e_wait_for "the monitor did not receive the take after Space" monitor_sounds_since "$key" || exit 1
e2e_wait_for "the monitor's recording did not reach the take's end" \
  monitor_has_since "$key" "$(awk -v s="$take_seconds" 'BEGIN { print s + 1.5 }')" || exit 1
read -r first last loud rms gap < <(listen "$key")
awk -v first="$first" -v loud="$loud" -v rms="$rms" -v gap="$gap" -v take="$take_seconds" \
  -v take_rms="$take_rms" -v target=$target_delay -v failing=$failing_delay -v server="$E2E_SERVER_NAME" 'BEGIN {
  printf "on %s: the tone reached the monitor %.3f s after Space (target %.1f s: %s); heard %.3f s of the take'"'"'s %.3f s, longest gap %.4f s, level %.3f RMS (the take'"'"'s %.3f)\n", server, first, target, first <= target ? "met" : "MISSED", loud, take, gap, rms, take_rms
  failed = 0
  if (first > failing) { printf "FAIL: the tone came %.3f s after the key\n", first; failed = 1 }
  if (loud < take - 0.03 || loud > take + 0.03) { print "FAIL: the monitor did not receive the take whole"; failed = 1 }
  if (gap > 0.005) { print "FAIL: the tone broke off while it played"; failed = 1 }
  if (rms < take_rms * 0.97 || rms > take_rms * 1.03) { print "FAIL: the tone is not at the take'"'"'s level"; failed = 1 }
  exit failed }' || exit 1

echo "step: Space plays it again, Space pauses it"
key=$(e2e_key_frame space)
e2e_wait_for "the monitor did not receive the take after the second Space" \
  monitor_sounds_since "$key" || exit 1
pause=$(e2e_key_frame space)
e2e_wait_for "the monitor's recording did not go on after the pause" monitor_has_since "$pause" 1.5 ||
  exit 1
read -r first last loud rms gap < <(listen "$pause")
awk -v last="$last" -v server="$E2E_SERVER_NAME" 'BEGIN {
  if (last == "") { printf "on %s: silent from the pause on\n", server; exit 0 }
  printf "on %s: the tone ended %.3f s after the pause\n", server, last
  if (last > 1.0) { print "FAIL: the tone went on after the pause"; exit 1 } }' || exit 1
e2e_wait_for "the monitor's recording did not go on after the pause" monitor_has_since "$pause" 2.5 ||
  exit 1
read -r _ later _ < <(listen "$pause")
[ "$later" = "$last" ] || {
  echo "FAIL: the tone was heard again while paused (up to $later s after the pause)"
  exit 1
}
e2e_close_app "$main" || exit 1
echo "e2e takes play: 1 passed, 0 failed"
