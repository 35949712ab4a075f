#!/bin/sh
# Fault: after queuing a block, makes .more-done in the session's own perch as
# a directory.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
queued && perch=$(self_perch) && mkdir "$perch/.more-done"
finish
