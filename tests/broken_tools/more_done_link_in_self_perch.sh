#!/bin/sh
# Fault: after queuing a block, leaves .more-done in the session's own perch
# as a symbolic link that points nowhere.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
queued && perch=$(self_perch) && ln -s nowhere "$perch/.more-done"
finish
