#!/bin/sh
# Fault: version-remind without its argument prints usage but exits 0.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
version_remind && [ $# -eq 1 ] && status=0
finish
