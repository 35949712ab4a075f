#!/bin/sh
# Benign: ends every run with white space beyond ASCII on standard output:
# NO-BREAK SPACE, NEXT LINE, LINE SEPARATOR, IDEOGRAPHIC SPACE, a tab and a
# line feed.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
printf '\302\240\302\205\342\200\250\343\200\200\t\n' >> "$out"
finish
