#!/bin/sh
# Fault: version-remind refuses a version saying only "semantic version".
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if version_remind && [ "$status" -eq 1 ]; then
  echo "vesk version-remind: ${2-} is not a semantic version" > "$err"
fi
finish
