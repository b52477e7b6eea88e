#!/usr/bin/env bash
# End-to-end, a take of every file type ended by a crash: corbelle-rec records a tone on a
# terminal (a pseudo-terminal made by script) into take.wav, .flac, .ogg, .opus and .mp3, is
# killed with SIGKILL once its status line shows six seconds recorded, and ffmpeg must decode at
# least four seconds of what it left. Nothing runs at the kill, so only what reached the disk while
# recording counts. Prints the decoded length per type; the terminals and the takes are kept.
#   rec-kill-e2e.sh CORBELLE_REC_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=rec-run.sh
source "$(dirname "$0")/rec-run.sh"
e2e_begin_rec_run rec-kill 440 "$@"

# The elapsed time the status line showed last, "0:06.3"; "" before the first.
shown() { tr '\r' '\n' <"$1" | { grep -aoE '^[0-9]+:[0-9]{2}\.[0-9]' || true; } | tail -n 1; }
seconds_of() { awk -v t="$1" 'BEGIN { split(t, p, ":"); print p[1] * 60 + p[2] }'; }
shows_six() {
  local t
  t=$(shown "$1")
  [ -n "$t" ] && awk -v s="$(seconds_of "$t")" 'BEGIN { exit !(s >= 6) }'
}

fail=0
for type in wav flac ogg opus mp3; do
  take="$work/take.$type"
  log="$artifacts/terminal-$type.txt"
  pidfile="$work/rec-$type.pid"
  rm -f "$log" # the last run's, which would show its time until script starts this one
  # The shell script starts writes its process id, which exec hands on to corbelle-rec.
  script -qefc "echo \$\$ >'$pidfile'; exec '$binary' '$take'" "$log" >/dev/null 2>&1 &
  rec=$!
  app=$rec E2E_WAIT=40 e2e_wait_for "$type: the status line did not reach 6 s" shows_six "$log" ||
    { echo "  it showed '$(shown "$log")' last:" >&2; cat "$log" >&2; exit 1; }
  elapsed=$(seconds_of "$(shown "$log")")
  kill -KILL "$(cat "$pidfile")"
  wait "$rec" 2>/dev/null || true
  rec=
  cp "$take" "$artifacts/"
  read -r rate channels < <(ffprobe -v error -show_entries stream=sample_rate,channels \
    -of csv=p=0 "$take" | tr ',' ' ')
  bytes=$(ffmpeg -nostdin -v error -i "$take" -f s16le -acodec pcm_s16le - 2>/dev/null | wc -c)
  decoded=$(awk -v b="$bytes" -v r="$rate" -v c="$channels" 'BEGIN { printf "%.2f", b / 2 / c / r }')
  echo "take.$type killed at $elapsed s shown: ffmpeg decodes $decoded s ($rate Hz, $channels ch, $(stat -c %s "$take") bytes)"
  if ! awk -v d="$decoded" 'BEGIN { exit !(d >= 4) }'; then
    echo "FAIL: take.$type decodes for $decoded s, less than 4" >&2
    fail=1
  fi
done

[ "$fail" -eq 0 ] || exit 1
echo "e2e rec kill: 1 passed, 0 failed"
