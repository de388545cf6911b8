#!/usr/bin/env bash
# Sets up the mingw-w64 toolchain, Qt for Windows and Wine, cross-builds the Windows
# programs and their tests in build-win/, and runs the tests under Wine: one Wine session
# for the whole run, on a Wine prefix inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh g++-mingw-w64-x86-64-posix wine64 libgtest-dev cmake make unzip \
  librsvg2-bin icoutils fonts-dejavu-core qt6-translations-l10n xvfb xauth
# Qt for Windows, built once and then taken from its cache.
qt=$(scripts/build-qt-windows.sh | tail -n 1)

build=build-win
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_WERROR=ON -DQUORVEL_GUI=ON -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build "$build" -j"$(nproc)"

# Debian keeps the Wine loader out of PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No window system: programs that load user32 start at once instead of waiting for one.
if [[ ! -f $WINEPREFIX/user.reg ]]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  "$wineserver" -w
fi
# Wine makes the user's desktop a link to the Linux home; on Windows it is a folder of its
# own, and the tests expect one.
for desktop in "$WINEPREFIX"/drive_c/users/*/Desktop; do
  if [[ -L $desktop ]]; then
    rm "$desktop" && mkdir "$desktop"
  fi
done
# One server for the whole run; without it every test would start and stop its own. A
# server left by an earlier run on this prefix goes first.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot >/dev/null 2>&1

# The tests not ported yet are left out by name, and counted.
pending=$(grep -v -e '^#' -e '^$' tests/windows_pending.txt | sed 's/[][().*+?^$|\\]/\\&/g; s/.*/^&/' | paste -sd'|')
echo "Left out as not yet ported to Windows: $(grep -cv -e '^#' -e '^$' tests/windows_pending.txt) tests (tests/windows_pending.txt)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E "$pending" "$@"

# The zip for Windows users: the two programs and their language libraries.
(cd "$build" && cpack -G ZIP >/dev/null)
unzip -l "$build/quorvel-tools-6.4.0-win64.zip"
# The installer, built and then tried under Wine in a fresh prefix of its own.
scripts/test-msi.sh "$build"
# Launchory for Linux with a Quorvel for Windows, started through Wine.
scripts/test-launchory-wine.sh "$build"
