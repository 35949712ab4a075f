#!/bin/sh
# Fault: records the new version although the block could not be queued, so
# the notice is lost.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && ! guarded && ! queued && ! sentinel_was_unusable && ! sentinel_was_current &&
   ! sentinel_rewritten && self_perch > /dev/null; then
  printf '{"version":"%s"}' "$TAV_OVERRIDE_PKG_VERSION" > "$sentinel"
fi
finish
