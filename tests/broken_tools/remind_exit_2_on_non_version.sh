#!/bin/sh
# Fault: version-remind exits 2 instead of 1 when it refuses a version.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
version_remind && [ "$status" -eq 1 ] && status=2
finish
