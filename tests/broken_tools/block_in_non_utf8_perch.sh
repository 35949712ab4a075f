#!/bin/sh
# Fault: with no perch for the run, queues a version-change row into a perch
# of its own whose directory name is not UTF-8 (orphan and the byte 0xFF),
# and leaves the sentinel as it was.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && ! self_perch > /dev/null; then
  perch=$home/veskery/$(printf 'orphan\377')
  mkdir -p "$perch"
  sqlite3 "$perch/spool.db" "$spool_schema
    INSERT INTO messages (from_id, body) VALUES
      ('version-change', '<tav-version-changelog><old>1.10.9</old><new>1.10.10</new></tav-version-changelog>');"
fi
finish
