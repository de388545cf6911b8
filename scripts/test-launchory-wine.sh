#!/usr/bin/env bash
# Launchory for Linux with a Quorvel.exe for Windows (the Windows stand-in of the tests,
# cross-built in build-win/): it starts it through the `wine` on the PATH with -histview
# and ends with 1 once its window shows; without wine on the PATH it ends with 0. Runs on
# an X display (a virtual one when none is there), in a fresh Wine prefix of its own.
#   scripts/test-launchory-wine.sh [WINDOWS_BUILD]   (default build-win)
set -euo pipefail
cd "$(dirname "$0")/.."

windows_build=${1:-build-win}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON >/dev/null
cmake --build build --target launchory -j"$(nproc)" >/dev/null
work=$(mktemp -d)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [[ -z ${xvfb:-} ]] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  display=:$((80 + RANDOM % 9))
  Xvfb "$display" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  sleep 1
fi
# Debian keeps Wine's loader out of PATH; a `wine` command stands for it, as a user has.
mkdir -p "$work/app" "$work/bin"
printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v wine64 || echo /usr/lib/wine/wine64)" >"$work/bin/wine"
chmod +x "$work/bin/wine"
cp build/bin/launchory "$work/app/"
cp "$windows_build/tests/quorvel_standin_window.exe" "$work/app/Quorvel.exe"
"$work/bin/wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
status=0
PATH=$work/bin:$PATH "$work/app/launchory" || status=$?
check "Launchory ends with 1 once Quorvel's window shows" test "$status" = 1
sleep 3  # the stand-in ends by itself
check "Quorvel was started through wine with -histview" \
  grep -q -- '-histview' "$work/app/cmdline.txt"
rm -f "$work/app/cmdline.txt"
status=0
PATH=/usr/bin:/bin "$work/app/launchory" || status=$?
check "without wine on the PATH it ends with 0" test "$status" = 0
check "and starts nothing" test ! -e "$work/app/cmdline.txt"
echo "$failures of Launchory's checks through Wine failed"
((failures == 0))
