#!/bin/sh
# Fault: dies of SIGSEGV on a payload that is not JSON.
. "$(dirname "$0")/lib.sh"
if bad_payload; then
  rm -rf "$scratch"
  ulimit -c 0  # no core file left behind
  kill -SEGV $$
fi
run_vesk "$@"
finish
