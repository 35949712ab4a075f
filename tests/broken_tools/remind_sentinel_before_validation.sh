#!/bin/sh
# Fault: version-remind records its argument before validating it.
. "$(dirname "$0")/lib.sh"
if version_remind && [ $# -ge 2 ]; then
  printf '{"version":"%s"}' "$2" > "$sentinel"
fi
run_vesk "$@"
finish
