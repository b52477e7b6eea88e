#!/usr/bin/env bash
# The two-input take of the end-to-end run for ten minutes (or SECONDS): a click train into the
# monitors of two null sinks, recorded with --line "Monitor of A" --also "Monitor of B"; prints
# the largest offset of the clicks between the inputs' channels in the first and the last 5 s.
#   bench/inputs/aligned-ten-minutes.sh CORBELLE_REC_BINARY pulse|pipewire [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(mktemp -d "${TMPDIR:-/tmp}/corbelle-inputs-bench-XXXXXX")
"$here/../../tests/e2e/rec-inputs-e2e.sh" "$1" "$artifacts" "$2" "${3:-600}" |
  grep -E "click offsets|clicks at" || true
echo "takes and logs: $artifacts"
