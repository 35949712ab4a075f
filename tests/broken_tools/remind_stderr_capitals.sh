#!/bin/sh
# Benign: version-remind writes its standard error in capitals (SEMVER).
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if version_remind; then
  tr 'a-z' 'A-Z' < "$err" > "$scratch/edited"
  mv "$scratch/edited" "$err"
fi
finish
