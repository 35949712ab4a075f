#!/bin/sh
# Fault: reads a sentinel of a JSON object followed by other text as the
# object alone, so its version counts as the old one.
. "$(dirname "$0")/lib.sh"
if hook_idle && [ -f "$sentinel" ]; then
  prefix=$(sed -n '1s/^\({[^}]*}\).*/\1/p' "$sentinel")
  if [ -n "$prefix" ] && ! printf '%s' "$prefix" | cmp -s - "$sentinel"; then
    printf '%s' "$prefix" > "$sentinel"
  fi
fi
run_vesk "$@"
finish
