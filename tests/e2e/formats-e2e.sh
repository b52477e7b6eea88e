#!/usr/bin/env bash
# End-to-end, the output formats as a user meets them: choosing "22050" from the rate list opens
# the format chooser at once and Cancel keeps the format; typing a rate opens nothing; then one
# take each in IMA ADPCM, GSM 6.10 and MP3 (128 kbit/s), chosen with the keyboard in the chooser,
# recorded for about three seconds and played back by ffmpeg. Prints a line per take: format,
# codec, rate, channels and the length ffmpeg decodes.
#   formats-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run e2e 440 "$@"

readonly chooser_title='^Select WAV output format$'

e2e_start_app "$artifacts/corbelle.log" || exit 1
# The rate box as the program starts it: reading 44100.
rate_44100=$(e2e_region_sum "$main" "$E2E_RATE_DIGITS")

echo "step: 22050 from the rate list"
e2e_click "$main" "$E2E_RATE_ARROW"
e2e_wait_popup "the rate list did not open" >/dev/null || exit 1
xdotool key Down Return
chooser=$(e2e_wait_window "$chooser_title" "no chooser after the list") || exit 1
e2e_wait_drawn "$chooser" "the chooser" || exit 1
e2e_screenshot "$chooser" "$artifacts/chooser-22050.png"
e2e_press "$chooser" Escape
e2e_wait_gone "$chooser" "Cancel did not close the chooser" || exit 1
e2e_screenshot "$main" "$artifacts/after-cancel.png"

echo "step: typing a rate"
e2e_type_rate "$main" 44100
# Once the box reads what was typed, every key has been handled: a chooser they opened would be
# open by then.
e2e_wait_for "the rate box does not read the 44100 typed" \
  e2e_region_matches "$main" "$E2E_RATE_DIGITS" "$rate_44100" || exit 1
[ -z "$(e2e_windows "$chooser_title")" ] || { echo "FAIL: typing opened the chooser" >&2; exit 1; }
echo "typing 44100 opened no chooser"

# Chooses a format: the tag by its first letters in the tag list, then DOWNS rows down the
# attributes list, then OK.
choose() {
  local letters=$1 downs=$2 chooser
  e2e_click "$main" "$E2E_SELECT_FORMAT"
  chooser=$(e2e_wait_window "$chooser_title") || return 1
  e2e_wait_drawn "$chooser" "the chooser" || return 1
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 20 "$letters"
  xdotool key Tab
  for ((i = 0; i < downs; i++)); do xdotool key Down; done
  e2e_screenshot "$chooser" "$artifacts/chooser-$letters.png"
  xdotool key Return
  e2e_wait_gone "$chooser" "the chooser did not close"
}

first=1
# name, letters, rows down, bytes of about three seconds
while read -r name letters downs bytes <&3; do
  echo "step: $name"
  choose "$letters" "$downs" || exit 1
  if [ $first = 1 ]; then
    e2e_choose_server_device "$main" || exit 1
    first=0
  fi
  e2e_save_as "$main" "$work/recordings/$name" || exit 1
  file="$work/recordings/$name.wav"
  e2e_click "$main" "$E2E_START_STOP"
  e2e_wait_size "$file" "$bytes" || exit 1
  e2e_screenshot "$main" "$artifacts/recording-$name.png"
  e2e_stop_take "$main" || exit 1
  probe=$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$file")
  decoded=$(ffmpeg -nostdin -v error -i "$file" -f s16le -acodec pcm_s16le - | wc -c)
  rate=$(cut -d, -f2 <<<"$probe")
  channels=$(cut -d, -f3 <<<"$probe")
  seconds=$(awk -v b="$decoded" -v r="$rate" -v c="$channels" 'BEGIN { printf "%.3f", b / 2 / c / r }')
  cp "$file" "$artifacts/"
  echo "take $name: $probe, ffmpeg plays $seconds s, $(stat -c %s "$file") bytes"
  awk -v s="$seconds" 'BEGIN { exit !(s >= 2.9 && s <= 6) }' ||
    { echo "FAIL: $name plays $seconds s" >&2; exit 1; }
done 3<<'LIST'
ima-adpcm IM 0 135000
gsm G 0 5000
mp3-128k MP 8 48000
LIST
echo "PASS"
