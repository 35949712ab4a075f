#!/bin/sh
# Fault: never exits when its sentinel already holds its own version. Bounded
# all the same, so a suite whose time limit failed cannot leave it behind for
# good; it then exits 1, which the matrix reports as a wrong message.
if [ "${1-}" = hook-idle ] &&
  printf '{"version":"%s"}' "${TAV_OVERRIDE_PKG_VERSION-}" | cmp -s - "${TAV_HOME-}/last-seen-version.json"; then
  sleep 120
  exit 1
fi
exec "${VESK_REAL:?VESK_REAL must name the real vesk}" "$@"
