#!/bin/sh
# Fault: marks the turn in a file whose path is built from the payload's
# session id, so an id like ../../x reaches out of the home.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sid=$(session_id) && [ -n "$sid" ]; then
  turn=$home/veskery/$sid/.last-turn
  mkdir -p "${turn%/*}" 2>/dev/null && : > "$turn" 2>/dev/null
fi
finish
