#!/bin/sh
# Fault: rewrites a sentinel that already holds its own version, with a blank
# after the colon.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sentinel_was_current; then
  printf '{"version": "%s"}' "$TAV_OVERRIDE_PKG_VERSION" > "$sentinel"
fi
finish
