#!/bin/sh
# Benign: replaces a sentinel that already holds its own version with a new
# file of identical bytes.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sentinel_was_current; then
  cp "$scratch/sentinel.before" "$scratch/same"
  mv "$scratch/same" "$sentinel"
fi
finish
