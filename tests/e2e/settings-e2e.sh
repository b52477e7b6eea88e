#!/usr/bin/env bash
# End-to-end, the program started five times with the same home, as a user starts it day after
# day. The first run chooses the sound server's input, switches the echo on and sets the recording
# options to stop after 2 s; the second shows device and echo as they were and records with
# nothing chosen but Start, into the music folder under a name made from the time, a take that
# ends by itself after 2 s. --reset-settings forgets it all. Then the settings file is damaged:
# random bytes start the program as a first start does, on the default device; an unterminated
# section line keeps every value that could be read (device and echo); either damaged file is
# kept as corbelle.conf.bad. A huge rate and a device that is not there start it at 44100 Hz from
# the default device, which a take records from.
#   settings-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=440
# The echo box of the effects frame, and its picture.
readonly E2E_ECHO="400 162" E2E_ECHO_BOX=81x16+378+154

e2e_begin_recording_run e2e-settings "$tone" "$@"
conf="$work/home/.config/corbelle/corbelle.conf"
music="$work/home/Music"
mkdir -p "$music"

# Keeps REGION of the main window's picture in FILE.
keep_region() { e2e_import "$main" -crop "$1" +repage "$2"; }
# True when REGION looks as the picture in FILE: no pixel differs by more than a shade (focus and
# hover tint a box by a few per cent; another text differs by most of the scale).
looks_like() {
  local now="$work/region.png" most
  keep_region "$1" "$now" || return 1
  most=$(convert "$2" "$now" -compose difference -composite -colorspace gray -format '%[fx:maxima]' info:)
  awk "BEGIN { exit !($most < 0.25) }"
}
takes() { find "$music" -maxdepth 1 -name 'Recording *.wav' | sort; }
take_count() { takes | wc -l; }
has_takes() { [ "$(take_count)" -ge "$1" ]; }
# Starts a take with Start alone and stops it once the newest take holds a second of sound; sets
# file to it.
record_named_take() {
  local count
  count=$(($(take_count) + 1))
  e2e_click "$main" "$E2E_START_STOP"
  e2e_wait_for "Start made no take in $music" has_takes "$count" || return 1
  file=$(takes | tail -n 1)
  e2e_wait_size "$file" $((E2E_SECOND + E2E_HEADER)) || return 1
  e2e_stop_take "$main"
}

echo "step: the first run chooses"
e2e_start_app "$artifacts/first.log" || exit 1
keep_region "$E2E_DEVICE_BOX" "$artifacts/device-fresh.png"
e2e_choose_server_device "$main" || exit 1
before=$(e2e_region_sum "$main" "$E2E_ECHO_BOX")
e2e_click "$main" "$E2E_ECHO"
e2e_wait_for "the echo box was not checked" \
  e2e_region_changed "$main" "$E2E_ECHO_BOX" "$before" || exit 1
e2e_set_stop_after "$main" 000002 "$artifacts/options.png" || exit 1
keep_region "$E2E_DEVICE_BOX" "$artifacts/device-chosen.png"
keep_region "$E2E_ECHO_BOX" "$artifacts/echo-on.png"
e2e_screenshot "$main" "$artifacts/first.png"
e2e_close_app "$main" || exit 1
cp "$conf" "$artifacts/corbelle.conf"
grep -q '^DeviceKind=server$' "$conf" || { echo "FAIL: the device is not in $conf" >&2; exit 1; }
grep -q '^Used=1$' "$conf" || { echo "FAIL: the echo is not in $conf" >&2; exit 1; }
if ! grep -q '^StopAfterOn=true$' "$conf" || ! grep -q '^StopAfter=2$' "$conf"; then
  echo "FAIL: Stop after 2 s is not in $conf" >&2
  exit 1
fi
echo "ok: the first run's choices are in the settings file"

echo "step: the second run needs only Start"
e2e_start_app "$artifacts/second.log" || exit 1
e2e_screenshot "$main" "$artifacts/second.png"
looks_like "$E2E_DEVICE_BOX" "$artifacts/device-chosen.png" ||
  { echo "FAIL: the second run does not show the device chosen in the first" >&2; exit 1; }
looks_like "$E2E_ECHO_BOX" "$artifacts/echo-on.png" ||
  { echo "FAIL: the second run does not show the echo switched on" >&2; exit 1; }
echo "ok: the second run shows the device and the echo of the first"
e2e_click "$main" "$E2E_START_STOP"
e2e_wait_for "Start made no take in $music" has_takes 1 || exit 1
file=$(takes | tail -n 1)
e2e_wait_for "the remembered Stop after 2 s did not end the take" \
  e2e_data_is "$file" $((2 * E2E_SECOND)) || { ls -l "$file" >&2; exit 1; }
e2e_screenshot "$main" "$artifacts/second-ended.png"
e2e_close_app "$main" || exit 1
[ "$(e2e_size "$file")" -eq $((2 * E2E_SECOND + E2E_HEADER)) ] ||
  { echo "FAIL: the take ended by the remembered option is $(e2e_size "$file") bytes" >&2; exit 1; }
name=$(basename "$file")
[[ "$name" =~ ^Recording\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}-[0-9]{2}-[0-9]{2}\.wav$ ]] ||
  { echo "FAIL: the take is named \"$name\"" >&2; exit 1; }
read -r duration _ <<<"$(e2e_durations "$file")"
awk -v d="$duration" 'BEGIN { exit !(d >= 1.0) }' ||
  { echo "FAIL: the take \"$name\" holds $duration s" >&2; exit 1; }
cp "$file" "$artifacts/second.wav"
echo "ok: Start alone recorded \"$name\", $duration s"

echo "step: --reset-settings"
e2e_start_app "$artifacts/reset.log" "" --reset-settings || exit 1
looks_like "$E2E_DEVICE_BOX" "$artifacts/device-fresh.png" ||
  { echo "FAIL: --reset-settings did not go back to the default device" >&2; exit 1; }
looks_like "$E2E_ECHO_BOX" "$artifacts/echo-on.png" &&
  { echo "FAIL: --reset-settings left the echo on" >&2; exit 1; }
e2e_close_app "$main" || exit 1
grep -q '^StopAfterOn=true$' "$conf" && { echo "FAIL: --reset-settings kept Stop after" >&2; exit 1; }
echo "ok: --reset-settings starts as a first start, on the default device"

# True when the damaged file was kept beside the new one as corbelle.conf.bad, byte for byte.
kept_as_bad() {
  cmp -s "$1" "$conf.bad" || { echo "FAIL: the damaged file was not kept as $conf.bad" >&2; return 1; }
}

echo "step: random bytes for a settings file"
head -c 4096 /dev/urandom >"$work/random.conf"
cp "$work/random.conf" "$conf"
e2e_start_app "$artifacts/random.log" || exit 1
looks_like "$E2E_DEVICE_BOX" "$artifacts/device-fresh.png" ||
  { echo "FAIL: a damaged file did not start on the default device" >&2; exit 1; }
e2e_screenshot "$main" "$artifacts/random.png"
e2e_close_app "$main" || exit 1
kept_as_bad "$work/random.conf" || exit 1
echo "ok: random bytes start the program as a first start, on the default device, and are kept"

echo "step: an unterminated section line among the first run's settings"
sed 's/^\[Effects\]$/[Effects/' "$artifacts/corbelle.conf" >"$work/damaged.conf"
grep -q '^\[Effects$' "$work/damaged.conf" || { echo "FAIL: no [Effects] line to damage" >&2; exit 1; }
cp "$work/damaged.conf" "$conf"
e2e_start_app "$artifacts/damaged.log" || exit 1
e2e_screenshot "$main" "$artifacts/damaged.png"
looks_like "$E2E_DEVICE_BOX" "$artifacts/device-chosen.png" ||
  { echo "FAIL: a damaged line lost the device chosen in the first run" >&2; exit 1; }
looks_like "$E2E_ECHO_BOX" "$artifacts/echo-on.png" ||
  { echo "FAIL: a damaged line lost the echo switched on in the first run" >&2; exit 1; }
e2e_close_app "$main" || exit 1
kept_as_bad "$work/damaged.conf" || exit 1
grep -q '^\[Effects\]$' "$conf" || { echo "FAIL: the new settings file is not whole" >&2; exit 1; }
echo "ok: a damaged line keeps what could be read, and the damaged file is kept"

echo "step: a huge rate and a device that is gone"
{
  printf '[Input]\nDevice=Gone Card\nDeviceKind=card\n[Output]\nRate='
  head -c 100000 /dev/zero | tr '\0' 9
  printf '\n'
} >"$conf"
e2e_start_app "$artifacts/missing.log" || exit 1
e2e_screenshot "$main" "$artifacts/missing-device.png"
record_named_take || exit 1
e2e_close_app "$main" || exit 1
rate=$(sox --i -r "$file")
[ "$rate" = 44100 ] || { echo "FAIL: the take's rate is $rate, not the default 44100" >&2; exit 1; }
echo "ok: the default device recorded at the default rate"
echo "e2e: 1 passed, 0 failed"
