#!/usr/bin/env bash
# Builds a static Qt 6 for 64-bit Windows (qtbase: Core, Gui, Widgets, Test) with mingw-w64
# from Debian's own source package, and caches it. Prints the install prefix as its last line:
#   cmake ... -DCMAKE_PREFIX_PATH="$(scripts/build-qt-windows.sh | tail -1)"
# The cache is ${XDG_CACHE_HOME:-~/.cache}/quorvel/qt6-windows, or $QUORVEL_QT_WINDOWS_DIR.
# A finished prefix is kept: a second run only prints it. Build logs go to <cache>/logs.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)

"$scripts"/install-packages.sh qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix \
  cmake ninja-build dpkg-dev

cache=${QUORVEL_QT_WINDOWS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/qt6-windows}
# The cross build runs the host's moc, rcc and uic, which must be the very same Qt release:
# qtbase's source is taken at the version of the installed qt6-base-dev.
base_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${base_version%%[+-]*}
target=x86_64-w64-mingw32
prefix=$cache/$upstream-$target-static
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache/src" "$cache/logs"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# Runs a step with its output in a log, and shows the end of the log if it fails.
step() {
  local log=$cache/logs/$1.log
  shift
  echo "build-qt-windows: $* (log: $log)" >&2
  if ! "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-qt-windows: failed, see $log" >&2
    exit 1
  fi
}

# Unpacks a Debian source package (with Debian's patches applied) as <cache>/src/NAME.
fetch() {
  local name=$1 package=$2
  [[ -d $cache/src/$name ]] && return
  (cd "$cache/src" && step "fetch-$name" apt-get source "$package" &&
    mv "${package%%=*}-$upstream"*/ "$name")
}

# Debian's images list binary packages only; apt-get source needs the deb-src twin.
if ! grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources &&
  ! grep -qs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq
fi

cat >"$cache/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $target-gcc-posix)
set(CMAKE_CXX_COMPILER $target-g++-posix)
set(CMAKE_RC_COMPILER $target-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$target $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF)

# Only what a Widgets + Test program needs. INPUT_opengl=no also turns off dynamic
# OpenGL, whose code in the windows plugin needs OpenGL. Debian strips the Wintab header
# from its source, and the windows plugin's tablet support needs it: no tablet events.
# Direct2D stays on: turning it off drops Gui's DirectWrite font database, which the
# windows plugin still calls.
# Zlib is Qt's own copy even where libz-mingw-w64-dev is installed, so that the prefix
# links on its own.
fetch qtbase "qt6-base=$base_version"
step configure-qtbase cmake -S "$cache/src/qtbase" -B "$cache/build/qtbase" "${common[@]}" \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DINPUT_opengl=no -DFEATURE_opengl=OFF \
  -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
  -DFEATURE_system_zlib=OFF
step build-qtbase nice cmake --build "$cache/build/qtbase" -j"$(nproc)"
step install-qtbase cmake --install "$cache/build/qtbase"

touch "$prefix/.complete"
echo "$prefix"
