#!/bin/sh
# Fault: takes the text of an unusable sentinel for the old version and
# queues a block for it.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if hook_idle && sentinel_was_unusable && perch=$(self_perch); then
  block="<tav-version-changelog>
<old>$(cat "$scratch/sentinel.before")</old>
<new>$TAV_OVERRIDE_PKG_VERSION</new>
</tav-version-changelog>"
  sqlite3 "$perch/spool.db" "$spool_schema
    INSERT INTO messages (from_id, body) VALUES ('version-change', $(sql_text "$block"));"
fi
finish
