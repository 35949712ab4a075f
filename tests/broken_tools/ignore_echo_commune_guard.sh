#!/bin/sh
# Fault: ignores the echo-commune guard (VESK_ECHO_COMMUNE never reaches vesk).
unset VESK_ECHO_COMMUNE
exec "${VESK_REAL:?VESK_REAL must name the real vesk}" "$@"
