#!/usr/bin/env bash
# End-to-end, the file types as a user meets them in the window: the extension of a name typed into
# the save dialog (.opus, .flac, .ogg, .mp3) decides the type; the format button opens that
# codec's chooser, where the keyboard picks a setting other than the default (Opus 64 kbit/s, FLAC
# level 0, Vorbis quality 6, MP3 160 kbit/s); each take records the tone until three seconds of it
# decode from the file, and stops. ffprobe reads back codec, rate, channels, length, the tags
# (title, date, encoder) and what the chooser set: the bit rates, FLAC level 0's blocks of 1152
# frames. The program started again keeps each setting: with no file chosen the format button
# opens the chooser of the type chosen last, MP3, and a take is 160 kbit/s, a FLAC take level 0.
# Prints a line per take.
#   filetypes-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run filetypes 440 "$@"

# Seconds of sound ffmpeg decodes from FILE as it stands (a copy: the take goes on meanwhile).
decoded() {
  local copy="$work/decoded-copy"
  cp "$1" "$copy" 2>/dev/null || { echo 0; return; }
  ffmpeg -nostdin -v error -i "$copy" -f s16le -acodec pcm_s16le -ac 1 -ar 48000 - 2>/dev/null |
    wc -c | awk '{ printf "%.2f", $1 / 2 / 48000 }'
}
decodes_for() { awk -v d="$(decoded "$1")" -v s="$2" 'BEGIN { exit !(d >= s) }'; }
probe() { ffprobe -v error -show_entries "$1" -of default=nw=1 "$2"; }

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

# Records the take FILE (named NAME in the artifacts) until three seconds of it decode, stops,
# and checks what ffprobe reads: codec and rate, length, tags, and the setting chosen (FLAC's
# smallest block; elsewhere the bit rate ffprobe reads from ENTRY, or of the packets, KBPS within
# SLACK bit/s).
record_and_check() {
  local name=$1 codec=$2 rate=$3 entry=$4 kbps=$5 slack=$6
  e2e_click "$main" "$E2E_START_STOP"
  e2e_wait_for "a take of $name did not decode for 3 s" take_decodes || return 1
  e2e_screenshot "$main" "$artifacts/recording-$name.png"
  e2e_stop_take "$main" || return 1
  cp "$file" "$artifacts/$name"

  stream=$(probe stream=codec_name,sample_rate,channels "$file" | tr '\n' ' ')
  tags=$(probe format_tags:stream_tags "$file" | tr '\n' ' ')
  duration=$(probe format=duration "$file" | cut -d= -f2)
  bit_rate=$(probe format=bit_rate "$file" | cut -d= -f2)
  echo "take $name: $stream duration $duration s, $bit_rate bit/s, $(stat -c %s "$file") bytes; $tags"
  check "$name is $codec" "\"$stream\" == \"codec_name=$codec sample_rate=$rate channels=2 \""
  # The server delivers the tone in bursts of about two seconds: one more may come before the stop.
  check "$name lasts $duration s, 3 to 8" "$duration >= 3 && $duration <= 8"
  local title
  title=$(basename "${file%.*}")
  grep -qi "title=$title" <<<"$tags" || { echo "FAIL: $name: no title" >&2; fail=1; }
  grep -qi "date=$today" <<<"$tags" || { echo "FAIL: $name: no date of today" >&2; fail=1; }
  grep -qiE "(encoder|software)=Corbelle [0-9]" <<<"$tags" ||
    { echo "FAIL: $name: no encoder" >&2; fail=1; }
  if [ "$codec" = flac ]; then
    # STREAMINFO's smallest block, bytes 8 and 9: 1152 at level 0, 4096 at the default 5.
    block=$(od -An -tu1 -j8 -N2 "$file" | awk '{ print $1 * 256 + $2 }')
    check "FLAC blocks of $block frames, level 0's 1152" "$block == 1152"
  else
    # Opus's stream says no bit rate: its packets' bytes over its length, the header's room
    # for markers left out.
    if [ "$entry" = packets ]; then
      got=$(ffprobe -v error -show_entries packet=size -of csv=p=0 "$file" |
        awk -v d="$duration" '{ s += $1 } END { printf "%d", s * 8 / d }')
    else
      got=$(probe "$entry" "$file" | cut -d= -f2)
    fi
    check "$name at $got bit/s, $kbps kbit/s chosen" "$got >= $kbps * 1000 - $slack && $got <= $kbps * 1000 + $slack"
  fi
}
# The take in $file decodes for three seconds; a take named by the window is found first.
take_decodes() {
  if [ -z "$file" ]; then
    file=$(find "$work/recordings" -maxdepth 1 -name 'Recording *' | head -n 1)
    [ -n "$file" ] || return 1
  fi
  decodes_for "$file" 3
}
# Opens the format button's chooser titled "Select TITLE output format" and waits till it is drawn;
# sets chooser.
open_chooser() {
  e2e_click "$main" "$E2E_SELECT_FORMAT"
  chooser=$(e2e_wait_window "^Select $1 output format\$" "no $1 chooser") || return 1
  e2e_wait_drawn "$chooser" "the $1 chooser" || return 1
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
}

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_choose_server_device "$main" || exit 1
today=$(date +%Y-%m-%d)

# name, chooser title (_ for a space), keys in the chooser, codec, rate, the bit rate chosen: where
# ffprobe reads it, its value and how far the file's may lie from it
while read -r name title keys codec rate entry kbps slack <&3; do
  title=${title//_/ }
  echo "step: $name"
  file="$work/recordings/$name"
  e2e_save_as "$main" "$file" || exit 1
  open_chooser "$title" || exit 1
  # shellcheck disable=SC2086 # the keys are words
  xdotool key $keys
  e2e_screenshot "$chooser" "$artifacts/chooser-$name.png"
  xdotool key Return
  e2e_wait_gone "$chooser" "the $title chooser did not close" || exit 1
  record_and_check "$name" "$codec" "$rate" "$entry" "$kbps" "$slack" || exit 1
done 3<<'LIST'
take.opus Opus Up opus 48000 packets 64 8000
take.flac FLAC Home flac 44100 - - -
take.ogg Ogg_Vorbis Down vorbis 44100 stream=bit_rate 192 0
take.mp3 MP3 Down mp3 44100 stream=bit_rate 160 0
LIST
e2e_close_app "$main" || exit 1

echo "step: the next run keeps each type's setting"
e2e_start_app "$artifacts/second.log" || exit 1
# No file chosen: the next take is an MP3, the type chosen last, whose chooser the button opens.
open_chooser MP3 || exit 1
# With the frame the window manager draws, whose title the chooser is wide enough for.
read -r x y < <(e2e_origin "$chooser")
width=$(xwininfo -id "$chooser" | awk '/^ *Width:/ {print $NF}')
e2e_import root -crop $((width + 16))x150+$((x - 8))+$((y - 28)) +repage "$artifacts/chooser-remembered.png"
xdotool key Escape
e2e_wait_gone "$chooser" "the MP3 chooser did not close" || exit 1
file=
record_and_check remembered.mp3 mp3 44100 stream=bit_rate 160 0 || exit 1
file="$work/recordings/again.flac"
e2e_save_as "$main" "$file" || exit 1
record_and_check again.flac flac 44100 - - - || exit 1
e2e_close_app "$main" || exit 1
[ "$fail" -eq 0 ] || exit 1
echo "e2e file types: 1 passed, 0 failed"
