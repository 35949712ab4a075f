#!/bin/sh
# Fault: exits 1 after queuing a block.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
queued && status=1
finish
