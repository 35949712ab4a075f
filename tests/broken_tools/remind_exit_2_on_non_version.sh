#!/bin/sh
# Fault: version-remind exits 2 wherever it fails, a non-version included
# (a missing argument then still fails, as it must).
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
version_remind && [ "$status" -ne 0 ] && status=2
finish
