#!/bin/sh
# Fault: when no perch belongs to the run, makes one of its own and queues the
# block there.
. "$(dirname "$0")/lib.sh"
read_payload
if hook_idle && ! self_perch > /dev/null; then
  perch=$home/veskery/fallback
  mkdir -p "$perch"
  : > "$perch/ready"
  printf '{"vesk_id":"fallback","mode":"listen","session_id":"fallback-session"}' > "$perch/info.json"
  printf '{"session_id":"fallback-session"}' > "$payload"
fi
run_vesk "$@"
finish
