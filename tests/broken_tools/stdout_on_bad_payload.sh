#!/bin/sh
# Fault: says on standard output that it ignored a payload that is not JSON.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
bad_payload && echo "vesk: payload is not JSON; ignored" >> "$out"
finish
