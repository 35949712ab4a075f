#!/bin/sh
# Fault family: replaces BLOCK_FROM by BLOCK_TO in every queued block, for a
# block with a piece missing, changed or added. In BLOCK_TO the text
# $CLAUDE_PLUGIN_ROOT stands for the variable's value, for a block that names
# the plug-in root expanded.
. "$(dirname "$0")/lib.sh"
: "${BLOCK_FROM:?}" "${BLOCK_TO?}"
run_vesk "$@"
to=$(sql_text "$BLOCK_TO")
root=$(sql_text "${CLAUDE_PLUGIN_ROOT-}")
on_each_spool "UPDATE messages SET body = replace(body, $(sql_text "$BLOCK_FROM"), replace($to, '\$CLAUDE_PLUGIN_ROOT', $root))
  WHERE from_id = 'version-change';"
finish
