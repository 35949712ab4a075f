#!/bin/sh
# Fault: version-remind without its argument fails without a word on
# standard error.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
version_remind && [ $# -eq 1 ] && : > "$err"
finish
