#!/bin/sh
# Fault: leaves an unusable sentinel as it was instead of rewriting it.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sentinel_was_unusable; then
  cp "$scratch/sentinel.before" "$sentinel"
fi
finish
