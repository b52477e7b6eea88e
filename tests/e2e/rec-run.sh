# shellcheck shell=bash
# Shell helpers for end-to-end runs of corbelle-rec, which needs no display: sourced by its
# end-to-end scripts.
# shellcheck source=server.sh
source "$(dirname "${BASH_SOURCE[0]}")/server.sh"

# e2e_begin_rec_run NAME TONE BINARY ARTIFACT_DIR [SERVER] sets binary and artifacts, makes a
# work folder in $work and the artifact folder, starts a private sound server (SERVER: pulse,
# the default, or pipewire; see server.sh) whose sine source plays TONE Hz and leaves every
# display out of the environment. When the script exits, the recorder in $rec (where set) is
# ended, then the server, and the work folder is removed.
e2e_begin_rec_run() {
  binary=$(realpath "$3")
  artifacts=$(realpath -m "$4")
  work=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-$1-XXXXXX")
  mkdir -p "$artifacts"
  rec=
  trap e2e_end_rec_run EXIT
  e2e_start_server "${5:-pulse}" "$2" || exit 1
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  export ASAN_OPTIONS=detect_leaks=0
}

e2e_end_rec_run() {
  local pid
  for pid in ${rec:-} ${E2E_SPAWNED:-}; do kill "$pid" 2>/dev/null || true; done
  e2e_stop_server
  rm -rf "$work"
}

# e2e_spawn NAME COMMAND... runs COMMAND in the background, its output in $work/NAME.log, and
# returns once it runs; $work/NAME.pid holds its process id. Once it has ended, $work/NAME.end
# holds "STATUS TIME": its exit status and the clock (seconds since the epoch) at its end. Should
# it hang, timeout ends it after E2E_LIMIT seconds (60 unless set), with status 124 or 137.
e2e_spawn() {
  local name=$1
  shift
  rm -f "$work/$name.pid" "$work/$name.end"
  (
    status=0
    # The shell writes its own process id, which exec hands on to the command.
    # shellcheck disable=SC2016 # expanded by that shell
    timeout -k 2 "${E2E_LIMIT:-60}" bash -c 'echo $$ >"$0"; exec "$@"' "$work/$name.pid" "$@" \
      </dev/null >"$work/$name.log" 2>&1 || status=$?
    echo "$status $(date +%s.%N)" >"$work/$name.end"
  ) &
  e2e_wait_for "$name did not start" test -s "$work/$name.pid" || return 1
  E2E_SPAWNED="${E2E_SPAWNED:-} $(cat "$work/$name.pid")"
}

e2e_pid_of() { cat "$work/$1.pid"; }
e2e_has_ended() { [ -s "$work/$1.end" ]; }
# The exit status and the seconds from TIME to the end of the command spawned as NAME: "STATUS
# SECONDS", once it has ended.
e2e_end_of() { awk -v t="$2" '{ printf "%d %.3f\n", $1, $2 - t }' "$work/$1.end"; }
e2e_now() { date +%s.%N; }

# e2e_lost_shown TTY: what the status line on the terminal log TTY showed last of the frames
# lost ("lost 123"); "" before it showed any.
e2e_lost_shown() { tr '\r' '\n' <"$1" | { grep -aoE 'lost [0-9]+' || true; } | tail -n 1; }
# e2e_shows_loss TTY: whether it shows frames lost.
e2e_shows_loss() { [ "$(e2e_lost_shown "$1" | tr -dc 0-9)" -gt 0 ] 2>/dev/null; }
