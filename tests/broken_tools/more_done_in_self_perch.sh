#!/bin/sh
# Fault: after queuing a block, marks the session's own perch with .more-done.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
queued && perch=$(self_perch) && : > "$perch/.more-done"
finish
