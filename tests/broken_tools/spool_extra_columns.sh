#!/bin/sh
# Benign: every perch's spool gets columns of its own and, after vesk's rows,
# rows from other senders, one of them looking like a wrong block.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
for info in "$home"/veskery/*/info.json; do
  [ -f "$info" ] || continue
  sqlite3 "$(dirname "$info")/spool.db" "$spool_schema
    ALTER TABLE messages ADD COLUMN to_id TEXT;
    ALTER TABLE messages ADD COLUMN priority INTEGER NOT NULL DEFAULT 0;
    INSERT INTO messages (from_id, body, to_id) VALUES
      ('init-signoff', '<tav-version-changelog><old>0.0.0</old><step_count>0</step_count></tav-version-changelog>', 'x'),
      ('user', 'hello', NULL);"
done
finish
