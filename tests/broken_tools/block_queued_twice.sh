#!/bin/sh
# Fault: queues the block twice, as two hooks would that both read the old
# sentinel before either rewrote it.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if queued; then
  cp "$scratch/sentinel.before" "$sentinel"
  run_vesk "$@"
fi
finish
