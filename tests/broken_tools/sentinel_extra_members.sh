#!/bin/sh
# Benign: whenever it rewrites the sentinel, adds members of its own around
# the version.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if sentinel_rewritten; then
  sed 's/^{/{"seen_at":"2026-05-17T00:00:00Z",/; s/}$/,"by":"vesk"}/' "$sentinel" > "$scratch/edited"
  mv "$scratch/edited" "$sentinel"
fi
finish
