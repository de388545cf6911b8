#!/usr/bin/env bash
# Sets everything up, builds and runs every test; --sanitize does it under
# AddressSanitizer and UndefinedBehaviorSanitizer, --release in an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh "$@" | tail -n 1)

# The launcher's tests need an X display; a virtual one serves when none is there.
if [[ -z ${DISPLAY:-} ]] && command -v Xvfb >/dev/null; then
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=$display
  sleep 1
fi

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
