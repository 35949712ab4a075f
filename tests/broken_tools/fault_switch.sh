#!/bin/sh
# The test build of vesk, whose fault VESK_FAULT chooses (none when unset);
# for faults that only the tool's inside can have.
exec "${VESK_FAULTY:?VESK_FAULTY must name the test build of vesk}" "$@"
