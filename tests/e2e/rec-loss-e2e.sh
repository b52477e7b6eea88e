#!/usr/bin/env bash
# A loss is reported, never silent: corbelle-rec recording from a private PulseAudio or PipeWire
# server, whose null sinks play tones.
# - The recorded source removed mid-take (its module unloaded on PulseAudio, its node destroyed
#   on PipeWire), and the server killed mid-take: corbelle-rec ends with the lost-device status
#   (3) within a second, its warning on standard error, and the file is valid.
# - The recorder stopped (SIGSTOP) for longer than its buffers hold, then continued: the take
#   goes on, and what it lost is counted and shown: the frames in the file and the frames lost
#   make up the time the take ran.
# - Three recorders on one server, which is then killed: each ends as one alone does; none hangs.
# The takes, the recorders' output and the terminal of the stalled one are kept.
#   rec-loss-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR pulse|pipewire
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
readonly second=176400 header=46 rate=44100 stall=${E2E_STALL:-12}
e2e_begin_rec_run "rec-loss-$3" 440 "$1" "$2" "$3"
echo "server: $E2E_SERVER_NAME"

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

# e2e_record NAME LINE: a take of the line into $work/NAME.wav, returning once it holds a second.
record() {
  local take="$work/$1.wav"
  e2e_spawn "$1" "$binary" "$take" --line "$2" || exit 1
  app=$(e2e_pid_of "$1") e2e_wait_for "$1: the take did not reach one second" \
    e2e_has_size "$take" $((second + header)) || { cat "$work/$1.log" >&2; exit 1; }
}

# expect_lost NAME SINCE WHAT: the recorder NAME ended with status 3 within a second of SINCE,
# said so on standard error, and left a valid file.
expect_lost() {
  local name=$1 since=$2 what=$3 take="$work/$1.wav" status seconds frames warning
  E2E_WAIT=10 e2e_wait_for "$what: $name did not end within 10 s" e2e_has_ended "$name" ||
    { fail=1; return; }
  read -r status seconds < <(e2e_end_of "$name" "$since")
  cp "$take" "$artifacts/$name-$E2E_SERVER.wav"
  cp "$work/$name.log" "$artifacts/$name-$E2E_SERVER.log"
  warning=$(grep -m 1 "^corbelle-rec: recording from '$E2E_SERVER_NAME'" "$work/$name.log" || true)
  frames=$(soxi -s "$take" 2>/dev/null || echo -1)
  echo "$what: $name ended with status $status $seconds s after; $frames frames; \"$warning\""
  check "$name: status $status is the lost device's (3)" "$status == 3"
  check "$name: ended $seconds s after, within 1 s" "$seconds <= 1"
  check "$name: a warning on standard error" "${#warning} > 0"
  check "$name: sox reads $frames frames, and the header describes the file" \
    "$frames * 4 + $header == $(e2e_size "$take") && $frames >= $rate"
}

monitor=$(e2e_source_description corbelle_null.monitor)
e2e_play_tone 1000 || exit 1

echo "step: the recorded source removed mid-take"
e2e_add_sink corbelle_gone "Vanishing sink" || exit 1
e2e_play_tone 700 corbelle_gone || exit 1
record gone "$(e2e_source_description corbelle_gone.monitor)"
since=$(e2e_now)
e2e_remove_sink corbelle_gone || exit 1
expect_lost gone "$since" "the source removed"

echo "step: the recorder stopped for $stall s, then continued"
tty="$artifacts/stall-$E2E_SERVER.tty"
take="$work/stall.wav"
started=$(e2e_now)
# On a terminal (a pseudo-terminal made by script), where the status line and the summary show
# the frames lost; the shell writes its process id, which exec hands on to corbelle-rec.
e2e_spawn stall script -qefc "echo \$\$ >'$work/stall.rec'; exec '$binary' '$take' --line '$monitor'" \
  "$tty" || exit 1
app=$(e2e_pid_of stall) e2e_wait_for "the stalled take did not reach one second" \
  e2e_has_size "$take" $((second + header)) || { cat "$tty" >&2; exit 1; }
recorder=$(cat "$work/stall.rec")
kill -STOP "$recorder"
sleep "$stall" # the stimulus: longer than the recorder's and the server's buffers hold
# script stops itself when its child stops, as a shell's job does, and must go on too.
kill -CONT "$recorder" "$(e2e_pid_of stall)"
# The frames lost are shown once known, and the take goes on in real time past them.
app=$recorder E2E_WAIT=10 e2e_wait_for "the status line did not show frames lost after the stall" \
  e2e_shows_loss "$tty" || fail=1
size=$(e2e_size "$take")
app=$recorder e2e_wait_for "the take did not go on after the stall" \
  e2e_has_size "$take" $((size + second)) || fail=1
stopped=$(e2e_now)
kill -INT "$recorder" 2>/dev/null || true
E2E_WAIT=10 e2e_wait_for "the stalled recorder did not end on SIGINT" e2e_has_ended stall || exit 1
read -r status _ < <(e2e_end_of stall "$stopped")
cp "$take" "$artifacts/stall-$E2E_SERVER.wav"
summary=$(tr '\r' '\n' <"$tty" | grep -a -m 1 'frames lost' || true)
shown=$(e2e_lost_shown "$tty")
read -r frames lost < <(awk -F', ' '{ split($2, f, " "); split($4, l, " "); print f[1] + 0, l[1] + 0 }' <<<"$summary")
ran=$(awk -v a="$started" -v b="$stopped" 'BEGIN { printf "%.3f", b - a }')
echo "stall of $stall s: \"$summary\"; the status line showed \"$shown\" last; the take ran $ran s"
check "the stalled take ended with status $status, by the signal (0)" "$status == 0"
check "the summary counts the frames lost ($lost)" "${#summary} > 0 && $lost > 0"
check "sox reads the $frames frames of the summary" "$(soxi -s "$take") == $frames"
# What is neither in the file nor counted was lost silently. The recorder starts a little after
# the clock does, and the last block may still be in flight at the signal.
check "frames $frames + lost $lost make up the $ran s the take ran (within -0.6 s, +0.2 s)" \
  "($frames + $lost) / $rate >= $ran - 0.6 && ($frames + $lost) / $rate <= $ran + 0.2"

echo "step: the server killed mid-take"
record killed "$monitor"
since=$(e2e_now)
e2e_kill_server
expect_lost killed "$since" "the server killed"

echo "step: three recorders, the server killed"
e2e_stop_server
e2e_start_server "$E2E_SERVER" || exit 1
e2e_play_tone 1000 || exit 1
for i in 1 2 3; do E2E_LIMIT=30 record "many-$i" "$monitor"; done
since=$(e2e_now)
e2e_kill_server
for i in 1 2 3; do expect_lost "many-$i" "$since" "the server killed under three"; done

[ "$fail" -eq 0 ] || exit 1
echo "e2e rec loss ($E2E_SERVER): 1 passed, 0 failed"
