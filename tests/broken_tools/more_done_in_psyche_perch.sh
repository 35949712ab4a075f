#!/bin/sh
# Fault: starts the echo commune after queuing a block, which marks the psyche
# perch with .more-done.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if queued && perch=$(self_perch) && [ -d "$perch-psyche" ]; then
  : > "$perch-psyche/.more-done"
fi
finish
