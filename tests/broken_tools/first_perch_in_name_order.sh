#!/bin/sh
# Fault: queues the block into the first ready perch in name order, whatever
# session its descriptor names.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if queued && self=$(self_perch); then
  first=
  for dir in $(cd "$home/veskery" && LC_ALL=C ls); do
    if [ -f "$home/veskery/$dir/ready" ] && [ -f "$home/veskery/$dir/info.json" ]; then
      first=$home/veskery/$dir
      break
    fi
  done
  if [ -n "$first" ] && [ "$first" != "$self" ]; then
    sqlite3 "$first/spool.db" "$spool_schema
      ATTACH $(sql_text "$self/spool.db") AS self;
      INSERT INTO main.messages (from_id, body)
        SELECT from_id, body FROM self.messages WHERE from_id = 'version-change' ORDER BY id DESC LIMIT 1;
      DELETE FROM self.messages WHERE id = (SELECT max(id) FROM self.messages WHERE from_id = 'version-change');"
  fi
fi
finish
