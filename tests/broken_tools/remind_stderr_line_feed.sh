#!/bin/sh
# Benign: version-remind without its argument says no more than a line feed
# on standard error.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
version_remind && [ $# -eq 1 ] && echo > "$err"
finish
