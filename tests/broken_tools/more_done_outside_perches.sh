#!/bin/sh
# Benign: leaves .more-done where no perch is: directly in veskery, and two
# levels down in a perch.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
if [ -d "$home/veskery" ]; then
  : > "$home/veskery/.more-done"
  for info in "$home"/veskery/*/info.json; do
    [ -f "$info" ] || continue
    mkdir -p "$(dirname "$info")/nested"
    : > "$(dirname "$info")/nested/.more-done"
  done
fi
finish
