#!/bin/sh
# Fault: takes a missing sentinel for version 0.0.0, so a first install
# queues a block.
. "$(dirname "$0")/lib.sh"
if hook_idle && [ ! -e "$sentinel" ]; then
  printf '{"version":"0.0.0"}' > "$sentinel"
fi
run_vesk "$@"
finish
