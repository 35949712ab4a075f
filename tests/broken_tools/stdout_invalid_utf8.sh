#!/bin/sh
# Fault: on the quiet path, writes two bytes that are not UTF-8 (and are no
# white space once decoded) to standard output.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
quiet_path && printf '\377\376\n' >> "$out"
finish
