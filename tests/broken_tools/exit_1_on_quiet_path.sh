#!/bin/sh
# Fault: exits 1 when there is nothing to report.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
quiet_path && status=1
finish
