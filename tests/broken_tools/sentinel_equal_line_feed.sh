#!/bin/sh
# Fault: rewrites a sentinel that already holds its own version, with a line
# feed at the end.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sentinel_was_current; then
  printf '{"version":"%s"}\n' "$TAV_OVERRIDE_PKG_VERSION" > "$sentinel"
fi
finish
