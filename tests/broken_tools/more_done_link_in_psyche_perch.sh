#!/bin/sh
# Fault: after queuing a block, leaves .more-done in the psyche perch as a
# symbolic link that points nowhere.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if queued && perch=$(self_perch) && [ -d "$perch-psyche" ]; then
  ln -s nowhere "$perch-psyche/.more-done"
fi
finish
