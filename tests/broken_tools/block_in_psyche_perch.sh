#!/bin/sh
# Fault: queues the block into the psyche perch of a live pair instead of the
# session's own perch.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && perch=$(self_perch) && [ -d "$perch-psyche" ] && [ -f "$perch/spool.db" ]; then
  sqlite3 "$perch-psyche/spool.db" "ATTACH $(sql_text "$perch/spool.db") AS self;
    $spool_schema
    INSERT INTO messages (from_id, body) SELECT from_id, body FROM self.messages WHERE from_id = 'version-change';
    DELETE FROM self.messages WHERE from_id = 'version-change';"
fi
finish
