#!/usr/bin/env bash
# The window controlled from outside: the real binary under Xvfb on a private session bus, with
# the null capture device. corbelle --start, three seconds of take, --marker, two more, --stop
# give a take of about five seconds with the marker at about 3 s in its label file; gdbus monitor sees State go idle -> recording -> idle with
# StateChanged each time; --stop with nothing recording exits 1 with its reason; corbelle started
# again raises the running window and exits 0; the same calls work while the modal settings
# window is open. The bus's log and the take are kept.
#   remote-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

binary=$(realpath "$1")
artifacts=$(realpath -m "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-remote-XXXXXX")
mkdir -p "$artifacts" "$work/home"
readonly name=org.example.corbelle path=/org/example/corbelle
readonly interface=org.example.corbelle.Recorder1

end_run() {
  local pid
  for pid in ${app:-} ${monitor:-} ${bus:-}; do kill "$pid" 2>/dev/null || true; done
  e2e_stop_desktop
  rm -rf "$work"
}
trap end_run EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

e2e_start_desktop "$work"
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
  >"$work/dbus.log" 2>&1 &
bus=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
e2e_wait_for "the private session bus did not start" test -S "$work/bus" || exit 1
export CORBELLE_CAPTURE=null CORBELLE_NULL_SIGNAL=sine:440

# The property's value as gdbus prints it inside its variant: 'recording', 3.012, int64 0.
property() {
  gdbus call --session -d "$name" -o "$path" -m org.freedesktop.DBus.Properties.Get \
    "$interface" "$1" 2>/dev/null | sed -E "s/^\(<(.*)>,\)$/\1/"
}
state_is() { [ "$(property State)" = "'$1'" ]; }
elapsed_reached() {
  awk -v e="$(property ElapsedSeconds)" -v s="$1" 'BEGIN { exit !(e + 0 >= s) }'
}
# corbelle COMMAND...: its exit status and standard error in status and said.
command() {
  status=0
  said=$(ASAN_OPTIONS=detect_leaks=0 HOME="$work/home" "$binary" "$@" 2>&1 >/dev/null) || status=$?
}
expect() {
  local what=$1 want_status=$2 want_said=$3
  if [ "$status" != "$want_status" ] || ! grep -q -e "$want_said" <<<"$said"; then
    fail "$what: status $status (expected $want_status), said: $said"
  fi
  echo "ok: $what (status $status${said:+: $said})"
}

e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_wait_for "the window did not serve $name" state_is idle || exit 1
gdbus monitor --session --dest "$name" >"$artifacts/monitor.log" 2>&1 &
monitor=$!
e2e_wait_for "gdbus monitor did not find the window" grep -q "is owned by" "$artifacts/monitor.log" ||
  exit 1

command --stop
expect "--stop with nothing recording" 1 "nothing is recording"

echo "step: a second start hands over to the running window"
command
expect "corbelle started again" 0 ""
[ "$(e2e_windows '^Corbelle$' | wc -l)" = 1 ] || fail "a second main window opened"

echo "step: --start, 3 s, --marker here, 2 s, --stop"
command --start
expect "--start" 0 ""
state_is recording || fail "State is $(property State) after --start"
e2e_has_window '^Recording - Corbelle$' || fail "the title does not say Recording"
take=$(property File | tr -d "'")
e2e_wait_for "the take did not reach 3 s" elapsed_reached 3 || exit 1
command --marker here
expect "--marker here" 0 ""
e2e_wait_for "the take did not reach 5 s" elapsed_reached 5 || exit 1
command --stop
expect "--stop" 0 ""
state_is idle || fail "State is $(property State) after --stop"
e2e_wait_for "the title did not come back" e2e_has_window '^Corbelle$' || exit 1
cp "$take" "$artifacts/take.wav"
seconds=$(soxi -D "$take")
awk -v d="$seconds" 'BEGIN {
  printf "the take holds %.3f s\n", d
  if (d < 4.8 || d > 5.6) { print "FAIL: the take is not about 5 s"; exit 1 } }'
# The marker is in the label file beside the take, at about 3 s.
labels="${take%.*}.txt"
cp "$labels" "$artifacts/take.txt" 2>/dev/null || fail "no label file beside the take"
awk -F '\t' '$3 == "here" { found = 1; printf "the marker \"here\" at %.3f s\n", $1
  if ($1 < 2.9 || $1 > 3.8) { print "FAIL: the marker is not at about 3 s"; exit 1 } }
  END { if (!found) { print "FAIL: no marker \"here\" in the label file"; exit 1 } }' "$labels"

echo "step: the same calls while the modal settings window is open"
e2e_click "$main" "$E2E_SETTINGS"
fx=$(e2e_wait_window '^effects settings$' "the settings window did not open") || exit 1
e2e_wait_drawn "$fx" "the settings window" || exit 1
command --toggle
expect "--toggle under the settings window" 0 ""
state_is recording || fail "State is $(property State) after --toggle"
second=$(property File | tr -d "'")
e2e_wait_for "the second take did not reach 1 s" elapsed_reached 1 || exit 1
command --stop
expect "--stop under the settings window" 0 ""
e2e_has_window '^effects settings$' || fail "the settings window closed"
e2e_press "$fx" alt+F4
e2e_wait_gone "$fx" "the settings window did not close" || exit 1
seconds=$(soxi -D "$second")
awk -v d="$seconds" 'BEGIN { if (d < 1) { print "FAIL: the second take holds " d " s"; exit 1 } }'

echo "step: the signals"
kill "$monitor"
wait "$monitor" 2>/dev/null || true
monitor=
# StateChanged's state in order, and the State of each PropertiesChanged.
states=$(grep -o "Recorder1.StateChanged ('[a-z]*'" "$artifacts/monitor.log" | sed -E "s/.*\('//; s/'//" | tr '\n' ' ')
changes=$(grep -o "'State': <'[a-z]*'>" "$artifacts/monitor.log" | sed -E "s/.*<'//; s/'>//" | tr '\n' ' ')
[ "$states" = "recording idle recording idle " ] || fail "StateChanged said: $states"
[ "$changes" = "recording idle recording idle " ] || fail "PropertiesChanged said: $changes"
echo "ok: StateChanged and PropertiesChanged: $states"

e2e_close_app "$main" || exit 1
echo "e2e remote: 1 passed, 0 failed"
