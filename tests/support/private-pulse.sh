#!/usr/bin/env bash
# A private PulseAudio daemon (null sink, sine source as the default source) for runs of the
# real program.
#   eval "$(tests/support/private-pulse.sh start [FREQUENCY])"   starts it, exports its address
#   tests/support/private-pulse.sh stop [DIR]                     ends it (DIR: $CORBELLE_PULSE_DIR)
# Only the daemon recorded in DIR is ever signalled.
set -euo pipefail

start() {
  local freq=${1:-440}
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-pulse-XXXXXX")
  mkdir -p "$dir/home" "$dir/runtime"
  cat >"$dir/daemon.pa" <<PA
load-module module-null-sink sink_name=corbelle_null
load-module module-sine-source source_name=corbelle_sine frequency=$freq rate=44100
set-default-source corbelle_sine
set-default-sink corbelle_null
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
PA
  echo "autospawn = no" >"$dir/client.conf"
  env -i HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home" \
    PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/home" PATH=/usr/bin:/bin \
    setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target=stderr -F "$dir/daemon.pa" </dev/null >"$dir/daemon.log" 2>&1 &
  echo $! >"$dir/pid"
  for _ in $(seq 150); do
    if pactl --server="unix:$dir/native" info >/dev/null 2>&1; then
      echo "export PULSE_SERVER=unix:$dir/native"
      # No PipeWire answers there: a desktop's own server is not found instead of this one.
      echo "export PIPEWIRE_RUNTIME_DIR=$dir/runtime"
      echo "unset PIPEWIRE_REMOTE"
      echo "export PULSE_CLIENTCONFIG=$dir/client.conf"
      echo "export PULSE_COOKIE=$dir/cookie"
      echo "export CORBELLE_PULSE_DIR=$dir"
      echo "export CORBELLE_PULSE_PID=$(cat "$dir/pid")"
      return 0
    fi
    sleep 0.1
  done
  echo "private-pulse: the daemon does not answer; its log:" >&2
  cat "$dir/daemon.log" >&2
  stop "$dir"
  return 1
}

stop() {
  local dir=${1:-${CORBELLE_PULSE_DIR:-}}
  [[ -n "$dir" && -f "$dir/pid" ]] || { echo "private-pulse: no daemon recorded" >&2; return 1; }
  local pid
  pid=$(cat "$dir/pid")
  # The process must still be the daemon started for this directory.
  if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "$dir/daemon.pa"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

case "${1:-}" in
start) shift; start "$@" ;;
stop) shift; stop "$@" ;;
*) echo "usage: $0 start [FREQUENCY] | stop [DIR]" >&2; exit 2 ;;
esac
