#!/bin/sh
# Fault: version-remind rejects a non-version as it should, but leaves a
# sentinel behind whose bytes are not UTF-8.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if version_remind && [ "$status" -eq 1 ]; then
  printf '\377\376' > "$sentinel"
fi
finish
