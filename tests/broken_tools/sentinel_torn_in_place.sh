#!/bin/sh
# Fault: rewrites the sentinel in place in two writes with a pause between,
# so a run killed meanwhile leaves a torn sentinel.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if sentinel_rewritten; then
  cp "$sentinel" "$scratch/sentinel.after"
  head -c 8 "$scratch/sentinel.after" > "$sentinel"
  sleep 0.1
  tail -c +9 "$scratch/sentinel.after" >> "$sentinel"
fi
finish
