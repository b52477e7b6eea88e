#!/usr/bin/env bash
# corbelle-rec's take of two inputs on a private PulseAudio or PipeWire server: two null sinks A
# and B and a combined sink over both (module-combine-sink; PipeWire's PulseAudio server makes it
# a combine-stream). A click train played into the combined sink, recorded with --line "Monitor
# of A" --also "Monitor of B": the clicks of the two inputs' channels lie within 44 frames of
# each other near the start and near the end of the take. Then a tone into each: without --mix
# each tone only in its input's channels; with --mix and --gain -6 both tones in both channels,
# B's at half of A's. The takes are kept.
#   rec-inputs-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR pulse|pipewire [SECONDS]
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
e2e_begin_rec_run "rec-inputs-$3" 440 "$1" "$2" "$3"
readonly seconds=${4:-20}
readonly here=$(cd "$(dirname "$0")" && pwd)

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

for sink in A B; do
  pactl load-module module-null-sink "sink_name=corbelle_$sink" \
    "sink_properties=\"device.description='$sink'\"" >/dev/null
done

# play SINK SOX_SYNTH...: plays what sox makes, 44100 Hz stereo, into SINK for an hour.
play() {
  local sink=$1
  shift
  pacat --playback --latency-msec=50 --raw --format=s16le --rate=44100 --channels=2 \
    --device="$sink" 2>/dev/null < <(sox -q -n -t raw -r 44100 -c 2 -e signed -b 16 - "$@") &
  E2E_PLAYERS="${E2E_PLAYERS:-} $!"
}
# A click of 1 ms every 0.5 s at half of full scale, for an hour.
readonly clicks=(synth 0.001 square 1000 vol 0.5 pad 0 0.499 repeat 7199)

# take NAME SECONDS ARGS...: a take of Monitor of A with the further inputs of ARGS.
take() {
  local name=$1 length=$2
  shift 2
  local status=0
  timeout -k 2 $((length + 30)) "$binary" "$work/$name.wav" --line "Monitor of A" \
    --duration "$length" "$@" 2>"$artifacts/$name-$E2E_SERVER.log" || status=$?
  check "$name: exit status $status is 0" "$status == 0"
  cp "$work/$name.wav" "$artifacts/$name-$E2E_SERVER.wav" 2>/dev/null || true
}

pactl load-module module-combine-sink sink_name=corbelle_AB slaves=corbelle_A,corbelle_B \
  >/dev/null
play corbelle_AB "${clicks[@]}"
e2e_wait_for "the clicks do not reach A" e2e_monitor_sounds corbelle_A || exit 1
e2e_wait_for "the clicks do not reach B" e2e_monitor_sounds corbelle_B || exit 1
take clicks "$seconds" --also "Monitor of B"
check "clicks: 4 channels" "$(soxi -c "$work/clicks.wav" 2>/dev/null || echo 0) == 4"
# The offsets (frames) of the clicks in channel 3 against channel 1 over the first and the last
# 5 s of the take.
offsets=$(python3 "$here/click-offsets.py" "$work/clicks.wav" 1 3 5)
echo "click offsets (start end, frames): $offsets"
read -r start end <<<"$offsets"
check "clicks at the start within 44 frames ($start)" "${start#-} <= 44"
check "clicks at the end within 44 frames ($end)" "${end#-} <= 44"
e2e_stop_tones

play corbelle_A synth 3600 sine 500 vol 0.5
play corbelle_B synth 3600 sine 1300 vol 0.5
e2e_wait_for "the tone does not reach A" e2e_monitor_sounds corbelle_A || exit 1
e2e_wait_for "the tone does not reach B" e2e_monitor_sounds corbelle_B || exit 1
take separate 2 --also "Monitor of B"
take mixed 2 --also "Monitor of B" --gain -6 --mix
# levels FILE CHANNEL: the amplitudes of 500 Hz and of 1300 Hz in that channel.
levels() { python3 "$here/click-offsets.py" --tones "$1" "$2" 500 1300; }
for c in 1 2; do
  read -r a b <<<"$(levels "$work/separate.wav" $c)"
  check "separate channel $c: 500 Hz $a, no 1300 Hz ($b)" "$a > 0.4 && $b < 0.01"
done
for c in 3 4; do
  read -r a b <<<"$(levels "$work/separate.wav" $c)"
  check "separate channel $c: 1300 Hz $b, no 500 Hz ($a)" "$b > 0.4 && $a < 0.01"
done
check "mixed: 2 channels" "$(soxi -c "$work/mixed.wav" 2>/dev/null || echo 0) == 2"
for c in 1 2; do
  read -r a b <<<"$(levels "$work/mixed.wav" $c)"
  check "mixed channel $c: 500 Hz $a, 1300 Hz $b at half of it" \
    "$a > 0.4 && $b > 0.45 * $a && $b < 0.55 * $a"
done
exit $fail
