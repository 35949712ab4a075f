#!/bin/sh
# Fault: version-remind dies of SIGKILL wherever it would fail.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if version_remind && [ "$status" -ne 0 ]; then
  cat "$err" >&2
  kill -KILL $$
fi
finish
