# shellcheck shell=bash
# The private sound server of an end-to-end run or a benchmark, PulseAudio or PipeWire (with its
# PulseAudio server, so pactl and pacat work on both), and tones played into its sinks. Sourced
# by rec-run.sh, desktop.sh and the capture benchmark.
E2E_SERVER_SUPPORT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)"
# shellcheck source=wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# e2e_start_server KIND [TONE] starts a private server: KIND "pulse" or "pipewire", whose sine
# source (the default source) plays TONE Hz on PulseAudio (440 Hz on PipeWire). Exports its
# address and sets E2E_SERVER (KIND), E2E_SERVER_NAME (what its device is called: "PulseAudio"
# or "PipeWire") and E2E_SERVER_PID (the daemon whose end is the server's end).
# shellcheck disable=SC2034,SC2153 # for the scripts; the PIDs come from the servers' start
e2e_start_server() {
  local environment
  E2E_SERVER=$1
  case $1 in
  pulse)
    environment=$("$E2E_SERVER_SUPPORT/private-pulse.sh" start "${2:-440}") || return 1
    eval "$environment"
    E2E_SERVER_NAME=PulseAudio E2E_SERVER_PID=$CORBELLE_PULSE_PID
    ;;
  pipewire)
    environment=$("$E2E_SERVER_SUPPORT/private-pipewire.sh" start) || return 1
    eval "$environment"
    E2E_SERVER_NAME=PipeWire E2E_SERVER_PID=$CORBELLE_PIPEWIRE_PID
    ;;
  *)
    echo "FAIL: no sound server \"$1\" (pulse or pipewire)" >&2
    return 1
    ;;
  esac
}

# Ends the players and the server, if one was started; its address stays exported.
e2e_stop_server() {
  e2e_stop_tones
  if [ -n "${CORBELLE_PULSE_DIR:-}" ]; then "$E2E_SERVER_SUPPORT/private-pulse.sh" stop || true; fi
  if [ -n "${CORBELLE_PIPEWIRE_DIR:-}" ]; then
    "$E2E_SERVER_SUPPORT/private-pipewire.sh" stop || true
  fi
  CORBELLE_PULSE_DIR='' CORBELLE_PIPEWIRE_DIR=''
}

# The server vanishes under its clients.
e2e_kill_server() { kill -KILL "$E2E_SERVER_PID"; }

# e2e_play_tone FREQUENCY [SINK]: plays a sine of FREQUENCY Hz at half of full scale, 44100 Hz
# stereo, into SINK (corbelle_null) for an hour; returns once the sink's monitor carries it.
# PulseAudio's null sink renders its players a whole latency ahead and hands the monitor each
# block as it renders it; a monitor stream that asks for a short latency gets nothing until the
# sink's next render, and what was rendered before it came never reaches it. Behind a player at
# pacat's default of 2 s that loses up to 2 s at the start of a take, whatever records it
# (parecord --latency-msec=100 too): the player asks for 50 ms, as a live source does, and the
# sink renders as a sound card's does. Idle before, the sink has rendered silence up to 2 s ahead
# and renders the player only from there, hence the wait for the monitor.
e2e_play_tone() {
  local sink=${2:-corbelle_null}
  pacat --playback --latency-msec=50 --raw --format=s16le --rate=44100 --channels=2 \
    --device="$sink" 2>/dev/null \
    < <(sox -q -n -t raw -r 44100 -c 2 -e signed -b 16 - synth 3600 sine "$1" vol 0.5) &
  E2E_PLAYERS="${E2E_PLAYERS:-} $!"
  e2e_wait_for "the tone does not play into $sink" e2e_sink_runs "$sink" &&
    e2e_wait_for "the monitor of $sink does not carry the tone" e2e_monitor_sounds "$sink"
}

# e2e_play_quad_tones F1 F2 F3 F4 [G1 G2 G3 G4]: a null sink of four channels, corbelle_quad
# ("Quad Output": front left, front right, rear left, rear right), into whose channels a player
# puts a tone each, Fn Hz at Gn of full scale (half where no gains are given), for an hour, at
# e2e_play_tone's latency; returns once the sink runs.
e2e_play_quad_tones() {
  local -r map=front-left,front-right,rear-left,rear-right
  local gains=("${@:5:4}")
  [ ${#gains[@]} -eq 4 ] || gains=(0.5 0.5 0.5 0.5)
  pactl load-module module-null-sink sink_name=corbelle_quad channels=4 channel_map=$map \
    "sink_properties=\"device.description='Quad Output'\"" >/dev/null
  pacat --playback --latency-msec=50 --raw --format=s16le --rate=44100 --channels=4 \
    --channel-map=$map --device=corbelle_quad 2>/dev/null \
    < <(sox -q -n -t raw -r 44100 -c 4 -e signed -b 16 - synth 3600 \
      sine "$1" sine "$2" sine "$3" sine "$4" \
      remix 1v"${gains[0]}" 2v"${gains[1]}" 3v"${gains[2]}" 4v"${gains[3]}") &
  E2E_PLAYERS="${E2E_PLAYERS:-} $!"
  e2e_wait_for "the tones do not play into the quad sink" e2e_sink_runs corbelle_quad
}

e2e_sink_runs() { pactl list short sinks | awk -v s="$1" '$2 == s && $NF == "RUNNING" { f = 1 } END { exit !f }'; }

# The peak (full scale 1) of 0.1 s of SINK's monitor, recorded within 5 s; nothing when the
# monitor gave nothing.
e2e_monitor_peak() {
  { timeout 5 parecord --raw --latency-msec=20 --format=s16le --rate=44100 --channels=2 \
    --device="$1.monitor" 2>/dev/null || true; } | head -c 17640 |
    sox -t raw -r 44100 -c 2 -e signed -b 16 - -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}

# True when the monitor of SINK carries sound; e2e_monitor_silent: silence.
e2e_monitor_sounds() { awk -v p="$(e2e_monitor_peak "$1")" 'BEGIN { exit !(p > 0.1) }'; }
e2e_monitor_silent() {
  local peak
  peak=$(e2e_monitor_peak "$1")
  [ -n "$peak" ] && awk -v p="$peak" 'BEGIN { exit !(p < 0.01) }'
}

# Ends the tones played into the sinks; the sinks go on rendering silence.
e2e_stop_tones() {
  local pid
  for pid in ${E2E_PLAYERS:-}; do kill "$pid" 2>/dev/null || true; done
  E2E_PLAYERS=
}

# e2e_add_sink NAME DESCRIPTION: one more null sink, whose monitor is a source of that
# description; its module's index is kept for e2e_remove_sink.
e2e_add_sink() {
  local module
  module=$(pactl load-module module-null-sink sink_name="$1" "sink_properties=\"device.description='$2'\"") ||
    return 1
  eval "E2E_MODULE_$1=$module"
}

# e2e_remove_sink NAME: the sink and its monitor go away as a device unplugged does: on
# PulseAudio its module is unloaded, on PipeWire its node destroyed.
e2e_remove_sink() {
  local module node
  if [ "$E2E_SERVER" = pulse ]; then
    module=E2E_MODULE_$1
    pactl unload-module "${!module}"
  else
    node=$(pw-dump | jq -r --arg n "$1" '.[] | select(.type == "PipeWire:Interface:Node"
      and .info.props["node.name"] == $n) | .id')
    [ -n "$node" ] || { echo "FAIL: no PipeWire node $1" >&2; return 1; }
    pw-cli destroy "$node" >/dev/null
  fi
}

# The description of the source NAME, as the server gives it to its clients.
e2e_source_description() {
  pactl list sources | awk -v n="$1" '
    /^[[:space:]]*Name: / { here = ($2 == n) }
    here && /^[[:space:]]*Description: / { sub(/^[[:space:]]*Description: /, ""); print; exit }'
}
