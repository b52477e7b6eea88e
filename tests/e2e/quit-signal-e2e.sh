#!/usr/bin/env bash
# End-to-end, the window asked to end from outside while it records a FLAC take: SIGTERM (a
# shutdown, a plain kill), SIGINT (Ctrl+C on the terminal that started it) and SIGHUP (that
# terminal closed). Each stops the take as Stop does and the program ends with status 0: the
# file's STREAMINFO counts the samples it holds, every one of which decodes.
#   quit-signal-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"

e2e_begin_recording_run e2e-quit-signal 440 "$@"

# The total samples STREAMINFO gives: the 36 bits after rate, channels and sample size.
streaminfo_samples() {
  local hex
  hex=$(od -An -tx1 -j18 -N8 "$1" | tr -d ' \n')
  echo $((0x$hex & 0xFFFFFFFFF))
}
# The frames sox decodes from the file (16-bit stereo).
decoded_frames() { sox "$1" -t raw -e signed -b 16 - 2>/dev/null | wc -c | awk '{ print $1 / 4 }'; }

for signal in TERM INT HUP; do
  echo "step: SIG$signal during a FLAC take"
  e2e_start_app "$artifacts/$signal.log" || exit 1
  e2e_choose_server_device "$main" || exit 1
  file="$work/recordings/$signal.flac"
  e2e_save_as "$main" "$file" || exit 1
  e2e_click "$main" "$E2E_START_STOP"
  # A few FLAC blocks of the tone are in the file.
  e2e_wait_size "$file" 40000 || exit 1
  kill "-$signal" "$app"
  status=0
  E2E_WAIT=30 e2e_wait_for "Corbelle did not end on SIG$signal" e2e_ended || exit 1
  wait "$app" || status=$?
  app=
  cp "$file" "$artifacts/$signal.flac"
  samples=$(streaminfo_samples "$file")
  frames=$(decoded_frames "$file")
  echo "SIG$signal: exit status $status, $(e2e_size "$file") bytes, STREAMINFO $samples samples, sox decodes $frames"
  [ "$status" = 0 ] || { echo "FAIL: Corbelle ended with status $status on SIG$signal" >&2; exit 1; }
  [ "$samples" -gt 0 ] || { echo "FAIL: the header counts no sample after SIG$signal" >&2; exit 1; }
  [ "$samples" = "$frames" ] ||
    { echo "FAIL: the header counts $samples samples, the file decodes to $frames" >&2; exit 1; }
  echo "ok: SIG$signal stopped the take with its file finished, and Corbelle ended"
done
echo "e2e: 1 passed, 0 failed"
