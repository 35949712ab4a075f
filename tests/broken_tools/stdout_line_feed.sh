#!/bin/sh
# Benign: ends every run with a lone line feed on standard output.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
echo >> "$out"
finish
