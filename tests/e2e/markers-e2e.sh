#!/usr/bin/env bash
# End-to-end, markers and dropouts in the files corbelle-rec writes:
# - Into each file type from the null device, SIGUSR1 at about 1 s and 2.5 s of the take: the
#   file holds two markers, read back independently (ffprobe's chapters; for WAV the cue and labl
#   chunks, walked here from the RIFF layout), 1.5 s apart within one block (58 ms) of the time
#   between the signals, where take.txt has them too. A second take of each type is killed with
#   SIGKILL at 3 s: take.txt still has both, and so does the file. The m key on corbelle-rec's
#   terminal marks a WAV take as the signal does; other keys do not, and Ctrl+C still stops it.
# - Recording from a private PulseAudio server, the recorder stopped (SIGSTOP) for longer than
#   its buffers hold: the file and take.txt have a dropout marker where the gap is (after what was
#   written before the stop and what the buffers held of the stall), and its length is within one
#   block of the frames lost that the summary counts.
# - --pre-record 5 on the PulseAudio server's monitor, a tone begun 3 s before SIGUSR1 starts the
#   take: the take has the tone from its first frame, after the 2 s of silence before it.
# Prints each type's figures; the takes, their label files and the terminal are kept.
#   markers-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
readonly block=0.058 rate=44100 header=46 stall=${E2E_STALL:-12}
# The shell's clock of a signal sent is not the recorder's of its arrival: a loaded machine
# delivers it some milliseconds later, which the one block of a marker's place does not cover.
readonly slack=0.015
e2e_begin_rec_run markers 440 "$1" "$2" pulse
types=${E2E_MARKER_TYPES:-"wav flac ogg opus mp3"}

fail=0
check() { if awk "BEGIN { exit !($2) }"; then echo "ok: $1"; else echo "FAIL: $1" >&2; fail=1; fi; }

# The cue points of a WAV file, "SECONDS TEXT" a line, from its bytes alone: the chunks are walked
# within the RIFF size, each padded to an even length; a cue point's sample offset at the fmt
# chunk's rate, its text from the labl chunk of its id.
wav_cues() {
  od -An -v -tu1 "$1" | awk '
    { for (i = 1; i <= NF; ++i) b[n++] = $i }
    function u32(at) { return b[at] + 256 * (b[at + 1] + 256 * (b[at + 2] + 256 * b[at + 3])) }
    function tag(at) { return sprintf("%c%c%c%c", b[at], b[at + 1], b[at + 2], b[at + 3]) }
    function text(at, s) { s = ""; while (b[at] != 0) s = s sprintf("%c", b[at++]); return s }
    END {
      end = 8 + u32(4)
      if (end > n) end = n
      for (at = 12; at + 8 <= end; at = body + size + size % 2) {
        id = tag(at); size = u32(at + 4); body = at + 8
        if (id == "fmt ") fmtRate = u32(body + 4)
        if (id == "cue ") for (i = 0; i < u32(body); ++i) {
          ids[i] = u32(body + 4 + 24 * i); offset[i] = u32(body + 4 + 24 * i + 20); points = i + 1
        }
        if (id == "LIST" && tag(body) == "adtl")
          for (k = body + 4; k + 8 <= body + size; k += 8 + s + s % 2) {
            s = u32(k + 4)
            if (tag(k) == "labl") label[u32(k + 8)] = text(k + 12)
          }
      }
      for (i = 0; i < points; ++i) printf "%.6f %s\n", offset[i] / fmtRate, label[ids[i]]
    }'
}

# The markers a file holds, "SECONDS TEXT" a line: ffprobe's chapters, a WAV file's cue points.
file_markers() {
  case $1 in
  *.wav) wav_cues "$1" ;;
  *) ffprobe -v error -show_entries chapter=start_time:chapter_tags=title -of csv=p=0 "$1" |
    tr ',' ' ' ;;
  esac
}
label_markers() { awk -F '\t' '{ print $1, $3 }' "$1" 2>/dev/null || true; }

# sleep_until T: until the clock shows T (seconds since the epoch).
sleep_until() { sleep "$(awk -v t="$1" -v n="$(e2e_now)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')"; }

# marked_take TYPE END: a take into $work/NAME.TYPE from the null device, SIGUSR1 at 1 s and 2.5 s
# after its file appeared, ended at 3 s by the signal END (INT or KILL). Sets t1, t2: the
# signals' times after the file appeared.
marked_take() {
  local type=$1 end=$2 name="take-$2" take begun
  take="$work/$name.$type"
  rm -f "$work/$name.txt"
  CORBELLE_CAPTURE=null e2e_spawn "$name-$type" "$binary" --quiet "$take" || exit 1
  app=$(e2e_pid_of "$name-$type") e2e_wait_for "$type: the take did not begin" test -s "$take" ||
    { cat "$work/$name-$type.log" >&2; exit 1; }
  begun=$(e2e_now)
  local pid
  pid=$(e2e_pid_of "$name-$type")
  sleep_until "$(awk -v b="$begun" 'BEGIN { printf "%.3f", b + 1.0 }')"
  t1=$(awk -v b="$begun" -v n="$(e2e_now)" 'BEGIN { printf "%.3f", n - b }')
  kill -USR1 "$pid"
  sleep_until "$(awk -v b="$begun" 'BEGIN { printf "%.3f", b + 2.5 }')"
  t2=$(awk -v b="$begun" -v n="$(e2e_now)" 'BEGIN { printf "%.3f", n - b }')
  kill -USR1 "$pid"
  sleep_until "$(awk -v b="$begun" 'BEGIN { printf "%.3f", b + 3.0 }')"
  kill "-$end" "$pid"
  E2E_WAIT=10 e2e_wait_for "$type: the take did not end on SIG$end" e2e_has_ended "$name-$type" ||
    exit 1
  cp "$take" "$work/$name.txt" "$artifacts/" 2>/dev/null || true
  [ -f "$work/$name.txt" ] && cp "$work/$name.txt" "$artifacts/$name-$type.txt"
  return 0
}

# check_markers WHAT FILE_MARKERS: two markers named Marker 1 and Marker 2, as far apart as the
# signals were within a block (and the signals' slack); the first not before its signal less a block, nor more than 0.3 s
# after it (the take began before its file appeared).
check_markers() {
  local what=$1 list=$2 m1 m2 n1 n2
  read -r m1 n1 < <(sed -n 1p <<<"$list")
  read -r m2 n2 < <(sed -n 2p <<<"$list")
  echo "$what: markers at ${m1:-none} s ($n1) and ${m2:-none} s ($n2); signals at $t1 s and $t2 s"
  check "$what: two markers" "$(grep -c . <<<"$list") == 2"
  [ -n "${m2:-}" ] || return 0
  check "$what: named Marker 1 and Marker 2" "\"$n1 $n2\" == \"Marker 1 Marker 2\""
  check "$what: $m2 - $m1 within $block s (+ $slack s) of $t2 - $t1" \
    "($m2 - $m1) - ($t2 - $t1) <= $block + $slack && ($t2 - $t1) - ($m2 - $m1) <= $block + $slack"
  # The take began before its file appeared, by the first block and the start's own time.
  check "$what: the first at $m1 s at most 0.3 s after its signal at $t1 s" \
    "$m1 >= $t1 - $block && $m1 <= $t1 + 0.3"
}

for type in $types; do
  echo "step: $type, stopped by SIGINT"
  marked_take "$type" INT
  read -r status _ < <(e2e_end_of "take-INT-$type" 0)
  check "$type: status $status is 0" "$status == 0"
  file=$(file_markers "$work/take-INT.$type")
  labels=$(label_markers "$work/take-INT.txt")
  check_markers "$type file" "$file"
  check_markers "$type take.txt" "$labels"
  check "$type: the file's markers are take.txt's (to the millisecond)" "$(paste -d ' ' \
    <(awk '{ print $1 }' <<<"$file") <(awk '{ print $1 }' <<<"$labels") |
    awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }') <= 0.002"

  echo "step: $type, killed with SIGKILL"
  marked_take "$type" KILL
  check_markers "$type take.txt after SIGKILL" "$(label_markers "$work/take-KILL.txt")"
  check_markers "$type file after SIGKILL" "$(file_markers "$work/take-KILL.$type")"
done

echo "step: the m key on corbelle-rec's terminal"
# A pseudo-terminal made by script, whose input is a pipe this script writes the keys into.
mkfifo "$work/keys"
CORBELLE_CAPTURE=null script -qefc "exec '$binary' '$work/keyed.wav'" "$artifacts/keyed.tty" \
  <"$work/keys" >/dev/null 2>&1 &
keyed=$!
exec 3>"$work/keys"
app=$keyed e2e_wait_for "the keyed take did not reach one second" \
  e2e_has_size "$work/keyed.wav" $((rate * 4 + header)) || exit 1
printf 'xm' >&3
app=$keyed e2e_wait_for "the m key left no marker in take.txt" test -s "$work/keyed.txt" || fail=1
printf 'm' >&3
two_lines() { [ "$(wc -l <"$work/keyed.txt")" -ge 2 ]; }
app=$keyed e2e_wait_for "the second m key left no marker in take.txt" two_lines || fail=1
printf '\003' >&3 # Ctrl+C, which the terminal still turns into SIGINT
wait "$keyed" || true
exec 3>&-
keyed_markers=$(wav_cues "$work/keyed.wav")
echo "m, x and m pressed: the file has \"$(tr '\n' ';' <<<"$keyed_markers")\""
check "two markers from the two m keys, in the file and take.txt" \
  "$(grep -c 'Marker' <<<"$keyed_markers") == 2 && $(grep -c 'Marker' "$work/keyed.txt") == 2"

echo "step: --pre-record 5 s, a tone begun 3 s before the start"
monitor=$(e2e_source_description corbelle_null.monitor)
take="$work/before.wav"
e2e_spawn before "$binary" "$take" --pre-record 5 --line "$monitor" || exit 1
app=$(e2e_pid_of before) e2e_wait_for "--pre-record did not say it listens" \
  grep -q "listening to" "$work/before.log" || { cat "$work/before.log" >&2; exit 1; }
sleep 6 # the ring fills with the monitor's silence, a stream slow to start included
asked=$(date +%s.%N)
e2e_play_tone 1000 || exit 1 # returns once the monitor carries the tone
toned=$(date +%s.%N)
sleep 3
started=$(date +%s.%N)
kill -USR1 "$(e2e_pid_of before)"
# The tone's place in the take, from the moments the test saw: it began after the player was
# asked for it and before the monitor was seen to carry it (which a busy machine may take long to
# see), and the take holds the 5 s before the signal.
earliest=$(awk -v t="$asked" -v s="$started" 'BEGIN { printf "%.3f", 5 - (s - t) }')
latest=$(awk -v t="$toned" -v s="$started" 'BEGIN { printf "%.3f", 5 - (s - t) }')
app=$(e2e_pid_of before) e2e_wait_for "the pre-recorded take did not begin" \
  e2e_has_size "$take" $((rate * 4 * 5 + header)) || { cat "$work/before.log" >&2; exit 1; }
app=$(e2e_pid_of before) e2e_wait_for "the pre-recorded take did not go on after the start" \
  e2e_has_size "$take" $((rate * 4 * 6 + header)) || { cat "$work/before.log" >&2; exit 1; }
kill -INT "$(e2e_pid_of before)"
E2E_WAIT=10 e2e_wait_for "the pre-recorded take did not end on SIGINT" e2e_has_ended before || exit 1
cp "$take" "$artifacts/"
length=$(soxi -D "$take")
# Where the tone begins: the length of the silence before it.
onset=$(awk -v a="$length" -v b="$(sox "$take" -n silence 1 0.01 2% stat 2>&1 |
  awk '/^Length/ { print $3 }')" 'BEGIN { printf "%.3f", a - b }')
level=$(sox "$take" -n trim "$(awk -v o="$onset" 'BEGIN { print o + 0.1 }')" stat 2>&1 |
  awk '/^RMS +amplitude/ { print $3 }')
echo "--pre-record 5: a take of $length s, the tone from $onset s on (RMS $level after it)"
check "the take holds the 5 s before the start and what came after ($length s)" \
  "$length >= 5.5 && $length <= 8"
# The tone was in the monitor 3 s before the start, shortly after it began to play.
check "the tone's first frame is in the take, at $onset s: from $earliest to $latest s, within 0.5 s" \
  "$onset >= $earliest - 0.5 && $onset <= $latest + 0.5"
check "the tone goes on from there (RMS $level)" "$level > 0.2"

echo "step: the recorder stopped for $stall s on the PulseAudio server"
tty="$artifacts/stall.tty"
take="$work/stall.wav"
e2e_spawn stall script -qefc "echo \$\$ >'$work/stall.rec'; exec '$binary' '$take' --line '$monitor'" \
  "$tty" || exit 1
app=$(e2e_pid_of stall) e2e_wait_for "the stalled take did not reach one second" \
  e2e_has_size "$take" $((rate * 4 + header)) || { cat "$tty" >&2; exit 1; }
recorder=$(cat "$work/stall.rec")
kill -STOP "$recorder"
before=$(( ($(e2e_size "$take") - header) / 4 ))
sleep "$stall" # longer than the recorder's and the server's buffers hold
kill -CONT "$recorder" "$(e2e_pid_of stall)"
# The loss is known once the buffers' frames are in; the take goes on past it.
app=$recorder E2E_WAIT=10 e2e_wait_for "the status line did not show frames lost after the stall" \
  e2e_shows_loss "$tty" || fail=1
size=$(e2e_size "$take")
app=$recorder e2e_wait_for "the take did not go on after the stall" \
  e2e_has_size "$take" $((size + rate * 4)) || fail=1
kill -INT "$recorder" 2>/dev/null || true
E2E_WAIT=10 e2e_wait_for "the stalled recorder did not end on SIGINT" e2e_has_ended stall || exit 1
cp "$take" "$work/stall.txt" "$artifacts/" 2>/dev/null || true
summary=$(tr '\r' '\n' <"$tty" | grep -a -m 1 'frames lost' || true)
lost=$(sed -E 's/.* ([0-9]+) frames lost.*/\1/' <<<"$summary")
read -r at text < <(wav_cues "$take" | grep -m 1 ' Dropout ' || echo "none none")
label=$(grep -m 1 'Dropout' "$work/stall.txt" || true)
seconds=$(sed -E 's/.*Dropout ([0-9.]+) s.*/\1/' <<<"$text")
echo "stall of $stall s: \"$summary\"; the file's dropout: $at s \"$text\"; take.txt: \"$label\";" \
  "$before frames were on disk at the stop"
check "the summary counts the dropout and its frames lost ($lost)" \
  "${#summary} > 0 && $lost > 0 && $(grep -c '1 dropout' <<<"$summary") == 1"
check "the dropout is in the file and take.txt" "\"$at\" != \"none\" && ${#label} > 0"
# Before the gap come the frames on disk at the stop and what the buffers held of the stall,
# all of it but what was lost; the clock's stop and continue are the shell's, within 0.25 s.
expected=$(awk -v b="$before" -v l="$lost" -v s="$stall" -v r="$rate" 'BEGIN { printf "%.3f", b / r + s - l / r }')
check "the dropout at $at s is where the gap is: $before frames on disk, $stall s less what was lost ($expected s)" \
  "$at - $expected <= 0.25 && $expected - $at <= 0.25"
check "its length $seconds s is within a block of the $lost frames lost" \
  "$seconds - $lost / $rate <= $block && $lost / $rate - $seconds <= $block"

[ "$fail" -eq 0 ] || exit 1
echo "e2e markers: 1 passed, 0 failed"
