#!/usr/bin/env bash
# A private PipeWire server (pipewire, its session manager wireplumber and its PulseAudio server
# pipewire-pulse, each with the configuration of tests/support/pipewire and a runtime directory of
# its own; null sink corbelle_null, sine source corbelle_sine as the default source) for runs of
# the real program. It needs neither a session bus nor a sound card.
#   eval "$(tests/support/private-pipewire.sh start)"   starts it, exports its address
#   tests/support/private-pipewire.sh stop [DIR]        ends it (DIR: $CORBELLE_PIPEWIRE_DIR)
# The sine source plays 440 Hz (its frequency cannot be set from the command line in 0.3.65).
# Only the daemons recorded in DIR are ever signalled.
set -euo pipefail
config="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pipewire"
readonly config
readonly daemons="pipewire wireplumber pipewire-pulse"

start() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-pipewire-XXXXXX")
  cp -r "$config/." "$dir/"
  mkdir "$dir/state" "$dir/run"
  chmod 700 "$dir/run"
  spawn "$dir" pipewire
  wait_for "$dir" "the pipewire socket" test -S "$dir/run/pipewire-0" || return 1
  spawn "$dir" wireplumber
  spawn "$dir" pipewire-pulse
  export PULSE_SERVER="unix:$dir/run/pulse/native" PULSE_CLIENTCONFIG="$dir/client.conf"
  export PIPEWIRE_RUNTIME_DIR="$dir/run"
  wait_for "$dir" "the session manager's default source" default_source_is corbelle_sine || return 1
  echo "export PIPEWIRE_RUNTIME_DIR=$dir/run"
  echo "export XDG_RUNTIME_DIR=$dir/run"
  echo "unset PIPEWIRE_REMOTE"
  echo "export PULSE_SERVER=$PULSE_SERVER"
  echo "export PULSE_CLIENTCONFIG=$PULSE_CLIENTCONFIG"
  echo "export CORBELLE_PIPEWIRE_DIR=$dir"
  echo "export CORBELLE_PIPEWIRE_PID=$(cat "$dir/pipewire.pid")"
}

# Starts one daemon in a session of its own with nothing of the caller's environment.
spawn() {
  local dir=$1 name=$2
  env -i HOME="$dir" XDG_RUNTIME_DIR="$dir/run" PIPEWIRE_RUNTIME_DIR="$dir/run" \
    XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" PATH=/usr/bin:/bin \
    setsid "$name" -c "$dir/$name.conf" </dev/null >"$dir/$name.log" 2>&1 &
  echo $! >"$dir/$name.pid"
}

default_source_is() { [ "$(pactl get-default-source 2>/dev/null)" = "$1" ]; }

# Runs COMMAND until it succeeds, for 15 s at most; a daemon that ended fails it at once.
wait_for() {
  local dir=$1 what=$2 name
  shift 2
  for _ in $(seq 150); do
    "$@" && return 0
    for name in $daemons; do
      [ -f "$dir/$name.pid" ] || continue
      kill -0 "$(cat "$dir/$name.pid")" 2>/dev/null || { failed "$dir" "$what: $name ended"; return 1; }
    done
    sleep 0.1
  done
  failed "$dir" "$what did not come within 15 s"
}

failed() {
  local dir=$1 name
  echo "private-pipewire: $2; the logs:" >&2
  for name in $daemons; do
    echo "--- $name" >&2
    cat "$dir/$name.log" >&2 2>/dev/null || true
  done
  stop "$dir"
  return 1
}

# True while PID is still the daemon NAME started with DIR's configuration.
ours() { tr '\0' ' ' <"/proc/$3/cmdline" 2>/dev/null | grep -q -- "$1/$2.conf"; }

# The session manager and the PulseAudio server first, as they are the core's clients.
stop() {
  local dir=${1:-${CORBELLE_PIPEWIRE_DIR:-}} name pid pids=
  [[ -n "$dir" && -f "$dir/pipewire.pid" ]] || { echo "private-pipewire: no server recorded" >&2; return 1; }
  for name in pipewire-pulse wireplumber pipewire; do
    [ -f "$dir/$name.pid" ] || continue
    pid=$(cat "$dir/$name.pid")
    if ours "$dir" "$name" "$pid"; then
      kill -TERM "$pid" 2>/dev/null || true
      pids="$pids $name:$pid"
    fi
  done
  for pid in $pids; do
    name=${pid%%:*} pid=${pid#*:}
    for _ in $(seq 30); do
      ours "$dir" "$name" "$pid" || break
      sleep 0.1
    done
    if ours "$dir" "$name" "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$dir"
}

case "${1:-}" in
start) start ;;
stop) shift; stop "$@" ;;
*) echo "usage: $0 start | stop [DIR]" >&2; exit 2 ;;
esac
