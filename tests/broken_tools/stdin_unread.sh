#!/bin/sh
# Benign: closes its standard input unread wherever the payload cannot matter:
# under the echo-commune guard, which comes before everything, and for
# version-remind. Any payload the suite is still writing then meets a closed
# pipe.
if [ -n "${VESK_ECHO_COMMUNE+set}" ] || [ "${1-}" = version-remind ]; then
  exec "${VESK_REAL:?VESK_REAL must name the real vesk}" "$@" < /dev/null
fi
exec "${VESK_REAL:?VESK_REAL must name the real vesk}" "$@"
