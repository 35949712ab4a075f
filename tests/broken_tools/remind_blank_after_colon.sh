#!/bin/sh
# Fault: version-remind writes the sentinel with a blank after the colon.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if version_remind && [ "$status" -eq 0 ]; then
  sed 's/":"/": "/' "$sentinel" > "$scratch/edited"
  mv "$scratch/edited" "$sentinel"
fi
finish
