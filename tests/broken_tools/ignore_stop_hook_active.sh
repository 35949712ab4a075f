#!/bin/sh
# Fault: ignores stop_hook_active (the member is dropped from the payload).
. "$(dirname "$0")/lib.sh"
read_payload
sed 's/,"stop_hook_active":true//; s/"stop_hook_active":true,\{0,1\}//' "$payload" > "$scratch/edited"
mv "$scratch/edited" "$payload"
run_vesk "$@"
finish
