#!/bin/sh
# Fault: reads a CHANGELOG.md that is a FIFO as a file, so a FIFO that no
# one writes holds the hook until the suite's time limit ends it (bounded
# all the same, so it cannot be left behind for good). Any other changelog
# is read by vesk as it is.
: "${VESK_REAL:?VESK_REAL must name the real vesk}"
changelog=${CLAUDE_PLUGIN_ROOT:-}/CHANGELOG.md
if [ "${1-}" = hook-idle ] && [ -p "$changelog" ]; then timeout 120 cat "$changelog" > /dev/null; fi
exec "$VESK_REAL" "$@"
