#!/bin/sh
# Fault: version-remind exits 1 after recording the version.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
version_remind && [ "$status" -eq 0 ] && status=1
finish
