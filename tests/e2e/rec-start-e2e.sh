#!/usr/bin/env bash
# corbelle-rec as the sound server's own client, on a private PulseAudio or PipeWire server:
# --list-devices shows the server's device first, named after it, with the server's sources and
# the monitors of its sinks by their descriptions; --device takes it by name and by index; and
# a take of a tone played into the null sink, recorded from its monitor and stopped by SIGINT
# 2.5 s after the recorder starts, holds at least 2.2 s, the tone from its start. The takes and
# the list are kept.
#   rec-start-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR pulse|pipewire
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
readonly tone=1000
e2e_begin_rec_run "rec-start-$3" 440 "$1" "$2" "$3"
echo "server: $E2E_SERVER_NAME"

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }
# contains TEXT LINE WHAT: WHAT holds when TEXT has LINE.
contains() {
  if grep -qxF "$2" <<<"$1"; then echo "ok: $3"; else echo "FAIL: $3" >&2; fail=1; fi
}

echo "step: the device list"
list="$artifacts/devices-$3.txt"
"$binary" --list-devices >"$list"
cat "$list"
first=$(head -n 1 "$list")
check "the first device is \"0  $E2E_SERVER_NAME\" (it is \"$first\")" "\"$first\" == \"0  $E2E_SERVER_NAME\""
sine=$(e2e_source_description corbelle_sine)
monitor=$(e2e_source_description corbelle_null.monitor)
# The server's lines stand under its entry, before the next device's; the default one is marked.
lines=$(awk 'NR > 1 && /^[0-9]/ { exit } NR > 1' "$list")
contains "$lines" "   * $sine" "the default source \"$sine\" is the device's marked line"
contains "$lines" "     $monitor" "the monitor \"$monitor\" is one of its lines"

echo "step: --device by name and by index"
for device in "$E2E_SERVER_NAME" 0; do
  take="$work/device-$device.wav"
  status=0
  timeout -k 2 30 "$binary" "$take" --device "$device" --duration 0.5 2>"$work/device.log" || status=$?
  frames=$(soxi -s "$take" 2>/dev/null || echo 0)
  check "--device $device: status $status, $frames frames (22050)" "$status == 0 && $frames == 22050"
done

echo "step: no lost start"
e2e_play_tone "$tone" || exit 1
take="$work/start.wav"
"$binary" "$take" --line "$monitor" 2>"$artifacts/start-$3.log" &
rec=$!
sleep 2.5 # the stimulus: the user's Ctrl+C 2.5 s after the start
kill -INT "$rec" 2>/dev/null ||
  { echo "FAIL: corbelle-rec ended before the signal:" >&2; cat "$artifacts/start-$3.log" >&2; exit 1; }
status=0
wait "$rec" || status=$?
rec=
cp "$take" "$artifacts/start-$3.wav"
seconds=$(sox --i -D "$take")
# Where the tone begins: what is left once the silence before it is cut.
sounding=$(sox "$take" -n silence 1 0.001 1% stat 2>&1 | awk '/^Length/ { print $3 }')
lead=$(awk -v a="$seconds" -v b="${sounding:-0}" 'BEGIN { printf "%.3f", a - b }')
frequency=$(sox "$take" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ { print $3 }')
echo "take stopped by SIGINT 2.5 s after the start: $seconds s, the tone from $lead s, $frequency Hz (on $E2E_SERVER_NAME)"
check "exit status $status is 0" "$status == 0"
check "the take holds $seconds s, at least 2.2" "$seconds >= 2.2"
check "the tone starts $lead s into the take, within 0.3 s" "$lead <= 0.3"
check "rough frequency $frequency Hz is the tone's" "$frequency > 0.97 * $tone && $frequency < 1.03 * $tone"

[ "$fail" -eq 0 ] || exit 1
echo "e2e rec start ($3): 1 passed, 0 failed"
