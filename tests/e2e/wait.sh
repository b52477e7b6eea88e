# shellcheck shell=bash
# Waits of the end-to-end runs and the benchmarks: a step waits for what it means, not for a
# time. Sourced by desktop.sh and rec-run.sh.

# Runs COMMAND every tenth of a second until it succeeds. After E2E_WAIT seconds (30 unless
# set) it fails with "FAIL: WHAT"; it fails at once when the program in $app has ended, since
# nothing it was asked to do can happen then.
e2e_wait_for() {
  local what=$1 limit=${E2E_WAIT:-30}
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    if [ -n "${app:-}" ] && ! e2e_running "$app"; then
      "$@" && return 0 # what it waited for came with the end
      echo "FAIL: $what: the program ended" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: $what (within $limit s)" >&2
      return 1
    fi
    sleep 0.1
  done
}

# True while the process runs; a process that ended but was not yet reaped does not count.
e2e_running() {
  case $(ps -o stat= -p "$1" 2>/dev/null) in
  '' | Z*) return 1 ;;
  esac
}

# The size of FILE in bytes, 0 while there is none; true when it holds at least BYTES.
e2e_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
e2e_has_size() { [ "$(e2e_size "$1")" -ge "$2" ]; }
