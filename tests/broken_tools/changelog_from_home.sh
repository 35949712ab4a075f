#!/bin/sh
# Fault: reads CHANGELOG.md from TAV_HOME, beside the sentinel and the
# perches, instead of from CLAUDE_PLUGIN_ROOT. The same directory in all
# sixteen, so only a plug-in root of its own shows it.
: "${VESK_REAL:?VESK_REAL must name the real vesk}"
if [ -n "${TAV_HOME:-}" ]; then CLAUDE_PLUGIN_ROOT=$TAV_HOME; export CLAUDE_PLUGIN_ROOT; fi
exec "$VESK_REAL" "$@"
