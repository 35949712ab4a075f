#!/bin/sh
# Fault: honours every guard but still records its own version in the
# sentinel.
. "$(dirname "$0")/lib.sh"
run_vesk "$@"
guarded && printf '{"version":"%s"}' "$TAV_OVERRIDE_PKG_VERSION" > "$sentinel"
finish
