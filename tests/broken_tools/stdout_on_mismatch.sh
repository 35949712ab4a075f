#!/bin/sh
# Fault: after queuing a block, also prints it on standard output (the hook's
# transport before blocks moved to the spool).
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
queued && newest_block "$(self_perch)/spool.db" >> "$out"
finish
