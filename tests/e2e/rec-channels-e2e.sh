#!/usr/bin/env bash
# corbelle-rec's channels on a private PulseAudio or PipeWire server: a null sink of four
# channels plays a tone of its own into each (300, 500, 700 and 900 Hz); its monitor recorded
# with --channels 4 holds four channels, each with its tone, and with --pick 3,4 a stereo take of
# channels 3 and 4, in that order (and 4,3 the other way round), and a pick past its four
# channels is refused naming them. Each channel's tone is read by sox's rough frequency of that
# channel alone. The takes are kept.
#   rec-channels-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR pulse|pipewire
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
e2e_begin_rec_run "rec-channels-$3" 440 "$1" "$2" "$3"
readonly tones=(300 500 700 900)

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

# Each channel its own tone, at half of full scale.
e2e_play_quad_tones "${tones[@]}" || exit 1
monitor=$(e2e_source_description corbelle_quad.monitor)
echo "monitor: $monitor"

# take NAME ARGS...: a second's take of the monitor with ARGS, kept as an artifact.
take() {
  local name=$1
  shift
  local file="$work/$name.wav"
  local status=0
  timeout -k 2 30 "$binary" "$file" --line "$monitor" --duration 1 "$@" \
    2>"$artifacts/$name-$E2E_SERVER.log" || status=$?
  check "$name: exit status $status is 0" "$status == 0"
  cp "$file" "$artifacts/$name-$E2E_SERVER.wav" 2>/dev/null || true
}

# tone_of FILE CHANNEL: the rough frequency of that channel of the file.
tone_of() { { sox "$1" -n remix "$2" stat 2>&1 || true; } | awk '/Rough +frequency/ { print $3 }'; }

# holds NAME TONE...: the take has as many channels as tones, each channel its tone.
holds() {
  local file="$work/$1.wav"
  shift
  local channels
  channels=$(soxi -c "$file" 2>/dev/null || echo 0)
  check "$(basename "$file"): $channels channels, $# asked" "$channels == $#"
  local c=1
  for tone in "$@"; do
    local heard
    heard=$(tone_of "$file" "$c")
    check "channel $c: $heard Hz is ${tone} Hz" "${heard:-0} > 0.97 * $tone && ${heard:-0} < 1.03 * $tone"
    c=$((c + 1))
  done
}

echo "step: --pick 3,4 and 4,3"
take pick34 --pick 3,4
holds pick34 "${tones[2]}" "${tones[3]}"
take pick43 --pick 4,3
holds pick43 "${tones[3]}" "${tones[2]}"

echo "step: --channels 4"
take all4 --channels 4
holds all4 "${tones[@]}"

echo "step: a pick past the device's channels"
status=0
"$binary" "$work/beyond.wav" --line "$monitor" --duration 1 --pick 3,5 2>"$work/beyond.log" || status=$?
message=$(cat "$work/beyond.log")
echo "refused with $status: $message"
check "--pick 3,5 of four channels ends with status 1" "$status == 1"
grep -q "has 4 channels; channel 5 cannot be recorded" "$work/beyond.log" ||
  { echo "FAIL: the refusal does not name the device's channels" >&2; fail=1; }

[ "$fail" -eq 0 ] || exit 1
echo "e2e rec channels ($3): passed"
