#!/bin/sh
# Fault: rewrites an unusable sentinel but keeps the old text in a member of
# its own.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sentinel_was_unusable; then
  previous=$(sed 's/\\/\\\\/g; s/"/\\"/g' "$scratch/sentinel.before")
  printf '{"version":"%s","previous":"%s"}' "$TAV_OVERRIDE_PKG_VERSION" "$previous" > "$sentinel"
fi
finish
