# shellcheck shell=bash
# Shell helpers for end-to-end runs of corbelle-rec, which needs no display: sourced by its
# end-to-end scripts.
E2E_SUPPORT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)"
# shellcheck source=wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# e2e_begin_rec_run NAME TONE BINARY ARTIFACT_DIR sets binary and artifacts, makes a work folder
# in $work and the artifact folder, starts a private sound server whose sine source plays TONE Hz
# and leaves every display out of the environment. When the script exits, the recorder in $rec
# (where set) is ended, then the server, and the work folder is removed.
e2e_begin_rec_run() {
  binary=$(realpath "$3")
  artifacts=$(realpath -m "$4")
  work=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-$1-XXXXXX")
  mkdir -p "$artifacts"
  rec=
  trap e2e_end_rec_run EXIT
  eval "$("$E2E_SUPPORT/private-pulse.sh" start "$2")"
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  export ASAN_OPTIONS=detect_leaks=0
}

e2e_end_rec_run() {
  if [ -n "${rec:-}" ]; then kill "$rec" 2>/dev/null || true; fi
  if [ -n "${CORBELLE_PULSE_DIR:-}" ]; then "$E2E_SUPPORT/private-pulse.sh" stop || true; fi
  rm -rf "$work"
}
