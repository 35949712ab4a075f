#!/bin/sh
# Fault: says on standard output which guard kept it quiet.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
guarded && echo "vesk: guard active, version check skipped" >> "$out"
finish
