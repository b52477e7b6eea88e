#!/usr/bin/env bash
# corbelle-rec controlled over a private session bus with the null device, and with no display:
# while it records it serves org.example.corbelle.rec.pid<PID>; a marker call puts its text into
# the take's label file and the Markers property counts it, Start is refused (a take records), and
# Stop ends the take as a signal does: status 0 and a file of the time recorded. With no session bus it records as before.
#   rec-remote-test.sh CORBELLE_REC_BINARY
set -uo pipefail
readonly binary=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-rec-remote-XXXXXX")
bus= rec=
trap 'for pid in $rec $bus; do kill "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 30 s for COMMAND; fails at once when corbelle-rec has ended.
wait_for() {
  local what=$1 deadline=$((SECONDS + 30))
  shift
  until "$@"; do
    kill -0 "$rec" 2>/dev/null || fail "$what: corbelle-rec ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "$what (within 30 s)"
    sleep 0.1
  done
}
export CORBELLE_CAPTURE=null ASAN_OPTIONS=detect_leaks=0
unset DISPLAY WAYLAND_DISPLAY

dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/bus.log" 2>&1 &
bus=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
wait_for_socket() { [ -S "$work/bus" ]; }
rec=$$ wait_for "the private session bus did not start" wait_for_socket
rec=

"$binary" --quiet "$work/take.wav" >"$work/rec.log" 2>&1 &
rec=$!
readonly name="org.example.corbelle.rec.pid$rec"
call() {
  gdbus call --session -d "$name" -o /org/example/corbelle -m "org.example.corbelle.Recorder1.$1" "${@:2}" 2>&1
}
property() {
  gdbus call --session -d "$name" -o /org/example/corbelle -m org.freedesktop.DBus.Properties.Get \
    org.example.corbelle.Recorder1 "$1" 2>/dev/null | sed -E "s/^\(<(.*)>,\)$/\1/"
}
recording() { [ "$(property State)" = "'recording'" ]; }
a_second() { awk -v e="$(property ElapsedSeconds)" 'BEGIN { exit !(e + 0 >= 1) }'; }
wait_for "corbelle-rec did not serve $name" recording
[ "$(property File)" = "'$work/take.wav'" ] || fail "File is $(property File)"

said=$(call AddMarker "verse two") || fail "AddMarker was refused: $said"
[ "$(property Markers)" = "int64 1" ] || fail "Markers is $(property Markers)"
grep -q "	verse two$" "$work/take.txt" || fail "take.txt: $(cat "$work/take.txt" 2>&1)"
said=$(call Start) && fail "Start was done: $said"
grep -q "AlreadyRecording" <<<"$said" || fail "Start said: $said"
echo "ok: AddMarker marked the take, Start refused with its reason"

wait_for "the take did not reach 1 s" a_second
call Stop >/dev/null || fail "Stop was refused"
wait "$rec"
status=$?
rec=
[ "$status" = 0 ] || fail "corbelle-rec exited with $status: $(cat "$work/rec.log")"
seconds=$(soxi -D "$work/take.wav") || fail "no take"
awk -v d="$seconds" 'BEGIN { exit !(d >= 1) }' || fail "the take holds $seconds s"
echo "ok: Stop ended the take of $seconds s with status 0"
# The marker is in the file itself too: the WAV's cue point and its label, read by ffprobe.
ffprobe -v error -show_chapters -of csv=p=0 "$work/take.wav" | grep -q "verse two" ||
  fail "no chapter \"verse two\" in take.wav: $(ffprobe -v error -show_chapters "$work/take.wav" 2>&1)"
echo "ok: the marker is in take.wav"

echo "step: no session bus"
DBUS_SESSION_BUS_ADDRESS= timeout 30 "$binary" --quiet --duration 1 "$work/plain.wav" \
  >"$work/plain.log" 2>&1 || fail "without a bus: $(cat "$work/plain.log")"
echo "ok: without a session bus it records as before"
