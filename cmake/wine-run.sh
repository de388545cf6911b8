#!/bin/sh
# Runs a Windows program under Wine (the first argument), for ctest. Under load, Wine now
# and then fails to start a program at all: it then ends at once with a failure and
# without a byte of output. Every test program prints before it can fail, so such a run is
# Wine's failure, not the test's, and it is tried once more.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run: $2 ended with $status before any output; starting it again" >&2
  sleep 1
  "$@" >"$out" 2>"$err"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
