#!/usr/bin/env bash
# End-to-end, the first ten minutes of a new user: the program started with nothing remembered
# records with Start alone, from the system's default device (the device list's first entry)
# into the music folder; the take holds the tone. After the stop the level bars are empty and the
# status bar says what was saved. The save dialog opens in the music folder (never
# the program's own, which root may write to); a FLAC file chosen in another folder makes the next
# run's dialog open there, on FLAC. Through it all the size and length panels keep their widths,
# and with several recording options remembered the next take's text has its whole as tooltip.
# Screenshots of the window are kept.
#   first-take-e2e.sh CORBELLE_BINARY ARTIFACT_DIR
set -euo pipefail
# shellcheck source=take.sh
source "$(dirname "$0")/take.sh"
readonly tone=440

e2e_begin_recording_run first-take "$tone" "$@"
music="$work/home/Music"
mkdir -p "$music"
takes() { find "$music" -maxdepth 1 -name 'Recording *.wav' | sort; }
has_take() { [ -n "$(takes)" ]; }
# A take, or the warning a Start without a device gives instead.
take_or_warning() { has_take || e2e_has_warning; }

echo "step: the first start"
e2e_start_app "$artifacts/corbelle.log" || exit 1
e2e_screenshot "$main" "$artifacts/first-start.png"
# The size and length panels keep the widths they have here whatever the bar shows.
edges=$(e2e_region_sum "$main" "$E2E_PANEL_EDGES")
same_panels() {
  [ "$(e2e_region_sum "$main" "$E2E_PANEL_EDGES")" = "$edges" ] ||
    { echo "FAIL: the size and length panels changed their widths $1" >&2; return 1; }
}
e2e_click "$main" "$E2E_START_STOP"
e2e_wait_for "Start alone made no take in $music" take_or_warning || exit 1
if ! has_take; then
  e2e_screenshot "$(e2e_warning)" "$artifacts/warning.png"
  echo "FAIL: Start alone warned instead of recording (warning.png)" >&2
  exit 1
fi
file=$(takes | head -n 1)
e2e_wait_size "$file" $((2 * E2E_SECOND + E2E_HEADER)) || exit 1
e2e_screenshot "$main" "$artifacts/recording.png"
same_panels "while recording" || exit 1
idle_status=$(e2e_region_sum "$main" "$E2E_STATUS")
e2e_stop_take "$main" || exit 1
e2e_screenshot "$main" "$artifacts/stopped.png"
# After the stop the bar says what was saved, and the level bars are empty.
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
for row in $E2E_LEVEL_ROWS; do
  lit=$(pixel "$artifacts/recording.png" "$E2E_LEVEL_40,$row")
  now=$(pixel "$artifacts/stopped.png" "$E2E_LEVEL_40,$row")
  empty=$(pixel "$artifacts/stopped.png" "$E2E_LEVEL_60,$row")
  [ "$lit" != "$empty" ] || { echo "FAIL: the level bar at row $row showed no level" >&2; exit 1; }
  [ "$now" = "$empty" ] || { echo "FAIL: the level bar at row $row kept its level ($now)" >&2; exit 1; }
done
[ "$(e2e_region_sum "$main" "$E2E_STATUS")" != "$idle_status" ] ||
  { echo "FAIL: the status bar says nothing of the take saved" >&2; exit 1; }
same_panels "with what was saved beside them" || exit 1
echo "ok: after the stop the level bars are empty and the status bar tells of the take (stopped.png)"

# A plain name typed into the save dialog is saved where the dialog opened; the take shows where.
# A name that landed in the program's folder is removed again.
save_plain_name_and_record() {
  local name=$1 expected=$2
  e2e_save_as "$main" "$name" || return 1
  e2e_click "$main" "$E2E_START_STOP"
  e2e_wait_for "the save dialog opened elsewhere than ${expected%/*}: no $expected" \
    e2e_has_size "$expected" $((E2E_SECOND + E2E_HEADER)) || {
    find "$(dirname "$binary")" -maxdepth 1 -name "$name*" -print -delete >&2
    return 1
  }
  e2e_stop_take "$main"
}
echo "step: the save dialog opens in the music folder"
save_plain_name_and_record probe "$music/probe.wav" || exit 1
echo "step: a FLAC file chosen in another folder"
e2e_save_as "$main" "$work/recordings/song.flac" || exit 1
e2e_close_app "$main" || exit 1
cp "$file" "$artifacts/take.wav"

echo "step: the next run's save dialog opens in that folder, on FLAC"
e2e_start_app "$artifacts/second.log" || exit 1
save_plain_name_and_record again "$work/recordings/again.flac" || exit 1
e2e_close_app "$main" || exit 1

echo "step: several recording options remembered"
conf="$work/home/.config/corbelle/corbelle.conf"
sed -i '/^\[RecordingOptions\]/,$d' "$conf"
cat >>"$conf" <<'OPTIONS'
[RecordingOptions]
StartAtOn=true
StartAt=75600
SoundActivated=true
ThresholdDB=-30
StopAfterOn=true
StopAfter=3600
MaxSizeOn=true
MaxSizeMB=650
SplitEveryMBOn=true
SplitEveryMB=100
OPTIONS
e2e_start_app "$artifacts/options.log" || exit 1
e2e_screenshot "$main" "$artifacts/options.png"
same_panels "with the options of the next take beside them" || exit 1
# The whole text shows as the take text's tooltip.
read -r x y <<<"$E2E_TAKE_TEXT"
read -r ox oy < <(e2e_origin "$main")
xdotool mousemove $((ox + x)) $((oy + y + E2E_TOP))
tooltip=$(e2e_wait_popup "no tooltip on the status bar's text") || exit 1
e2e_wait_drawn "$tooltip" "the tooltip" || exit 1
e2e_screenshot "$tooltip" "$artifacts/options-tooltip.png"
e2e_close_app "$main" || exit 1
echo "ok: the panels keep their widths; the next take's options have their tooltip (options.png)"

frequency=$(sox "$file" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}')
read -r duration _ <<<"$(e2e_durations "$file")"
echo "take: $(basename "$file"), $duration s, rough frequency $frequency Hz"
awk -v d="$duration" -v f="$frequency" -v t="$tone" 'BEGIN {
  if (d < 2.0) { print "FAIL: the take holds " d " s"; exit 1 }
  if (f < 0.97 * t || f > 1.03 * t) { print "FAIL: the take is not the tone of " t " Hz"; exit 1 }
  print "ok: the first Start recorded the default device" }'
echo "ok: the save dialog opened in the music folder, then in the folder and on the type chosen"
echo "e2e: 1 passed, 0 failed"
