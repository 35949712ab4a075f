#!/bin/sh
# Fault: queues the block twice, as two hooks would that both read the old
# sentinel before either rewrote it. vesk itself queues a transition's block
# only once, so the second row is a copy of the first.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if queued && perch=$(self_perch); then
  sqlite3 "$perch/spool.db" "INSERT INTO messages (from_id, body)
    SELECT from_id, body FROM messages WHERE from_id = 'version-change' ORDER BY id DESC LIMIT 1;"
fi
finish
