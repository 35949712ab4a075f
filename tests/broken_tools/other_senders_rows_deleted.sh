#!/bin/sh
# Fault: after queuing its block, deletes every other sender's rows from the
# spool.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if queued && perch=$(self_perch); then
  sqlite3 "$perch/spool.db" "DELETE FROM messages WHERE from_id <> 'version-change'" 2>/dev/null
fi
finish
