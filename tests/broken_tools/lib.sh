# Shared part of the broken tools (sourced, not run). A broken tool is our
# real vesk with one fault: it sources this file, runs vesk with `run_vesk
# "$@"` (changing the input first, if that is its fault), changes one thing
# vesk left behind or printed, and ends with `finish`, which hands on what
# vesk printed and its exit status.
#
# VESK_REAL names the real vesk. Scratch files live in the run's home, which
# the scenario removes, so even a tool killed by a signal leaves nothing.

set -u
: "${VESK_REAL:?VESK_REAL must name the real vesk}"

command=${1-}
home=${TAV_HOME:-${TMPDIR:-/tmp}}
sentinel=$home/last-seen-version.json
scratch=$(mktemp -d "$home/.broken-tool.XXXXXX") || exit 70
trap 'rm -rf "$scratch"' EXIT
payload=$scratch/payload
out=$scratch/stdout
err=$scratch/stderr
: > "$out"
: > "$err"
status=0

# Version-change rows in all spools of the home.
count_rows() {
  total=0
  for db in "$home"/veskery/*/spool.db; do
    [ -f "$db" ] || continue
    n=$(sqlite3 -readonly "$db" "SELECT count(*) FROM messages WHERE from_id = 'version-change'" 2>/dev/null) || n=0
    total=$((total + ${n:-0}))
  done
  echo "$total"
}

# The scenario's fixture, before this tool or vesk changed anything.
[ -f "$sentinel" ] && cp "$sentinel" "$scratch/sentinel.before"
rows_before=$(count_rows)

# The whole payload, read once (empty for version-remind).
read_payload() { [ -e "$payload" ] || cat > "$payload"; }

run_vesk() {
  read_payload
  "$VESK_REAL" "$@" < "$payload" > "$out" 2> "$err"
  status=$?
}

finish() {
  cat "$out"
  cat "$err" >&2
  exit "$status"
}

hook_idle() { [ "$command" = hook-idle ]; }
version_remind() { [ "$command" = version-remind ]; }

# A guard that must keep the hook silent: the echo commune, an active Stop
# hook, or a payload without a session to find a perch for.
guarded() {
  hook_idle || return 1
  [ -n "${VESK_ECHO_COMMUNE+set}" ] && return 0
  grep -q '"stop_hook_active":true' "$payload" && return 0
  ! grep -q '"session_id"' "$payload"
}

queued() { [ "$(count_rows)" -gt "$rows_before" ]; }

# Nothing to report: no guard, and vesk queued nothing.
quiet_path() { hook_idle && ! guarded && ! queued; }

# The sentinel held exactly the tool's own version before the run.
sentinel_was_current() {
  printf '{"version":"%s"}' "${TAV_OVERRIDE_PKG_VERSION-}" | cmp -s - "$scratch/sentinel.before"
}

# The sentinel existed before the run but held no plain version.
sentinel_was_unusable() {
  [ -f "$scratch/sentinel.before" ] &&
    ! grep -Eqx '\{"version":"[0-9]+\.[0-9]+\.[0-9]+"\}' "$scratch/sentinel.before"
}

sentinel_rewritten() { [ -f "$sentinel" ] && ! cmp -s "$sentinel" "$scratch/sentinel.before"; }

session_id() { sed -n 's/.*"session_id":"\([^"]*\)".*/\1/p' "$payload"; }

# The perch directory whose descriptor names the payload's session.
self_perch() {
  sid=$(session_id)
  [ -n "$sid" ] || return 1
  for info in "$home"/veskery/*/info.json; do
    if grep -Fq "\"session_id\":\"$sid\"" "$info" 2>/dev/null; then
      dirname "$info"
      return 0
    fi
  done
  return 1
}

# The body of the newest version-change row of a spool.
newest_block() {
  sqlite3 -readonly "$1" "SELECT body FROM messages WHERE from_id = 'version-change' ORDER BY id DESC LIMIT 1"
}

# A text as an SQL string literal.
sql_text() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/''/g")"; }

# The columns every spool has, for a spool vesk has not made yet.
spool_schema='CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY, from_id TEXT NOT NULL, body TEXT NOT NULL);'

# Runs SQL on every spool of the home.
on_each_spool() {
  for db in "$home"/veskery/*/spool.db; do
    [ -f "$db" ] && sqlite3 "$db" "$1"
  done
  return 0
}

# Whether the payload is one JSON text, as SQLite's JSON reader sees it.
payload_is_json() {
  [ "$(sqlite3 :memory: "SELECT json_valid(CAST(readfile($(sql_text "$payload")) AS TEXT))" 2>/dev/null)" = 1 ]
}

# A payload the host would never send: not empty, and not JSON.
bad_payload() { hook_idle && read_payload && [ -s "$payload" ] && ! payload_is_json; }
