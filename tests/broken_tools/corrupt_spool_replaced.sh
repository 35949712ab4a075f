#!/bin/sh
# Fault: deletes a self perch's spool that is not an SQLite database, so that
# vesk makes a new one and queues there.
. "$(dirname "$0")/lib.sh"
read_payload
if hook_idle && perch=$(self_perch); then
  db=$perch/spool.db
  if [ -f "$db" ] && [ "$(head -c 15 "$db")" != "SQLite format 3" ]; then rm -f "$db"; fi
fi
run_vesk "$@"
finish
