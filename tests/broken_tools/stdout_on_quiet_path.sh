#!/bin/sh
# Fault: says on standard output that there is nothing to report.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
quiet_path && echo "vesk: nothing new since ${TAV_OVERRIDE_PKG_VERSION-}" >> "$out"
finish
