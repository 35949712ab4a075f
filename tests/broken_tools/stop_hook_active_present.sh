#!/bin/sh
# Fault: takes a payload that carries stop_hook_active at all, false too, for
# an active Stop hook and does nothing.
. "$(dirname "$0")/lib.sh"
read_payload
if hook_idle && grep -q '"stop_hook_active"' "$payload"; then finish; fi
run_vesk "$@"
finish
