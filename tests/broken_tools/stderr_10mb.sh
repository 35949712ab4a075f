#!/bin/sh
# Benign: writes 10 MB to standard error before it even reads its standard
# input.
. "$(dirname "$0")/lib.sh"
head -c 10485760 /dev/zero | tr '\0' '.' >&2
run_vesk "$@"
finish
