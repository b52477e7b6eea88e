#!/usr/bin/env bash
# corbelle-rec's depths on a private PulseAudio or PipeWire server, whose null sink mixes in
# float (PulseAudio's made so with format=float32le; PipeWire's graph is float):
# - bit-exact at 24 bits: a 24-bit file of noise played into the sink and recorded from its
#   monitor with --format pcm24, and into FLAC with --bits 24, holds the noise sample for
#   sample. The noise is found in the take where its first 4096 frames match it exactly (what a
#   cross-correlation peaks at when the two are the same), and then compared whole, byte for
#   byte. A second of silence comes before it:
#   a null sink that starts to render a player drops what it rendered before its monitor's
#   stream took it (some ms), which the silence takes.
# - float headroom: a tone at -6 dBFS recorded with --format float --amplify 12 peaks at +6 dBFS
#   in the file (ffmpeg's astats reads float past full scale); the same with --format pcm24 is
#   clipped at full scale.
# The files are kept.
#   rec-depth-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR pulse|pipewire
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
e2e_begin_rec_run "rec-depth-$3" 440 "$1" "$2" "$3"
server=$3

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

pactl load-module module-null-sink sink_name=corbelle_float format=float32le rate=48000 \
  channels=2 "sink_properties=\"device.description='Float Output'\"" >/dev/null
monitor=$(e2e_source_description corbelle_float.monitor)
echo "monitor: $monitor"

# peak_db FILE: the highest peak of its channels in dBFS, as ffmpeg reads it (float unclipped).
peak_db() {
  ffmpeg -hide_banner -nostats -i "$1" -af astats=measure_overall=Peak_level:measure_perchannel=0 \
    -f null - 2>&1 | awk '/Peak level dB/ { print $NF }' | tail -n 1
}

echo "step: 24 bits, sample for sample"
source24="$work/noise24.wav"
sox -q -n -r 48000 -c 2 -b 24 "$source24" synth 2 whitenoise vol 0.5
cp "$source24" "$artifacts/noise24-$3.wav"
sox -q "$source24" -t raw "$work/source24.raw"

# record_exact NAME OPTIONS...: the 24-bit file recorded into $work/NAME with the options, read
# back by sox as 24-bit samples and found in it sample for sample.
record_exact() {
  local name=$1
  shift
  local take="$work/$name"
  e2e_spawn rec24 "$binary" "$take" --line "$monitor" "$@" --rate 48000 --duration 6 || return 1
  # The take runs before the file plays: its header is written at the first block.
  e2e_wait_for "the 24-bit take $name does not begin" test -s "$take" || return 1
  sox -q "$source24" -t raw -e signed -b 24 - pad 1 0.5 |
    pacat --playback --latency-msec=50 --raw --format=s24le --rate=48000 --channels=2 \
      --device=corbelle_float 2>/dev/null
  e2e_wait_for "the 24-bit take $name does not end" e2e_has_ended rec24 || return 1
  read -r status _ <<<"$(e2e_end_of rec24 0)"
  check "$name ($*): exit status $status is 0" "$status == 0"
  cp "$take" "$artifacts/${name%.*}-$server.${name##*.}" 2>/dev/null || true
  bits=$(soxi -b "$take" 2>/dev/null || echo 0)
  check "$name has $bits bits a sample (24)" "$bits == 24"
  sox -q "$take" -t raw -e signed -b 24 "$work/take24.raw"
  found=$(python3 - "$work/source24.raw" "$work/take24.raw" <<'PY'
import sys
source = open(sys.argv[1], "rb").read()
take = open(sys.argv[2], "rb").read()
frame = 6
at = take.find(source[:4096 * frame])
while at >= 0 and at % frame != 0:
    at = take.find(source[:4096 * frame], at + 1)
if at < 0:
    print("none 0")
else:
    same = take[at:at + len(source)] == source
    print(at // frame, 1 if same else 0)
PY
  )
  read -r offset same <<<"$found"
  echo "the file starts at frame $offset of $name; whole and exact: $same"
  check "the 24-bit file is found in $name" "\"$offset\" != \"none\""
  check "$name holds the 24-bit file sample for sample" "$same == 1"
}
record_exact take24.wav --format pcm24 || exit 1
record_exact take24.flac --bits 24 || exit 1

echo "step: float headroom"
# At the sink's own rate: a resampler's ripple would pass the tone's peak.
pacat --playback --latency-msec=50 --raw --format=s16le --rate=48000 --channels=2 \
  --device=corbelle_float 2>/dev/null \
  < <(sox -q -n -t raw -r 48000 -c 2 -e signed -b 16 - synth 3600 sine 1000 vol 0.5) &
E2E_PLAYERS="${E2E_PLAYERS:-} $!"
e2e_wait_for "the tone does not play into the float sink" e2e_sink_runs corbelle_float || exit 1
for format in float pcm24; do
  take="$work/amplified-$format.wav"
  status=0
  timeout -k 2 30 "$binary" "$take" --line "$monitor" --format "$format" --amplify 12 \
    --rate 48000 --duration 1 2>"$work/amplified-$format.log" || status=$?
  cp "$take" "$artifacts/amplified-$format-$3.wav" 2>/dev/null || true
  peak=$(peak_db "$take")
  echo "--format $format --amplify 12 of a -6 dBFS tone: peak $peak dBFS"
  check "--format $format: exit status $status is 0" "$status == 0"
  if [ "$format" = float ]; then
    check "the float take peaks at $peak dBFS, +6 within 0.1" "${peak:-0} > 5.9 && ${peak:-0} < 6.1"
  else
    check "the 24-bit take is clipped at full scale ($peak dBFS)" "${peak:-9} <= 0.0 && ${peak:-9} > -0.01"
  fi
done

[ "$fail" -eq 0 ] || exit 1
echo "e2e rec depth ($3): passed"
