#!/usr/bin/env bash
# Builds the Windows installer from a cross-built folder (scripts/test-windows.sh makes
# build-win/): the programs as installed, their language libraries and their icons, with
# wixl from packaging/windows/quorvel-tools.wxs. Prints the installer's path last.
#   scripts/package-windows.sh [BUILD [VERSION]]   (default build-win, the build's version)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh wixl msitools
build=$(realpath "${1:-build-win}")
version=${2:-$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)}
msi=$build/quorvel-tools-$version-win64.msi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/tools" --strip >/dev/null
mkdir "$stage/icons"
cp "$build"/programs/icons/{salvane,vermuta}.ico "$stage/icons/"
# wixl takes paths relative to where it runs; the libraries are listed as they are.
cd "$stage/tools"
find ./LangId -type f | sort |
  wixl-heat -p ./ --directory-ref INSTALLDIR --component-group LanguageLibraries \
    --var var.SourceDir --win64 >"$stage/libraries.wxs"
wixl -a x64 -D Version="$version" -D SourceDir=. -D IconDir=../icons -D Win64=yes \
  -o "$msi" "$OLDPWD/packaging/windows/quorvel-tools.wxs" "$stage/libraries.wxs" 2>/dev/null
echo "$msi"
