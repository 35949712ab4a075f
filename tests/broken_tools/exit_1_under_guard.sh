#!/bin/sh
# Fault: exits 1 when a guard keeps it quiet.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
guarded && status=1
finish
