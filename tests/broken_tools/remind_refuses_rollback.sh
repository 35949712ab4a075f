#!/bin/sh
# Fault: version-remind silently refuses to record a version below its own.
. "$(dirname "$0")/lib.sh"
own=${TAV_OVERRIDE_PKG_VERSION-}
if version_remind && [ $# -ge 2 ] && [ -n "$own" ] && [ "$2" != "$own" ] &&
  [ "$(printf '%s\n%s\n' "$2" "$own" | sort -V | head -n 1)" = "$2" ]; then
  echo "vesk version-remind: $2 is older than $own; keeping $own" > "$err"
else
  run_vesk "$@"
fi
finish
