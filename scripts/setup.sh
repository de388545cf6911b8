#!/usr/bin/env bash
# Installs what building, testing and timing the tools needs on Debian (only what is missing).
set -euo pipefail

"$(dirname "$0")/install-packages.sh" g++ make cmake pkg-config libgtest-dev libgmock-dev \
  libxcb1-dev xvfb xauth util-linux time man-db dpkg-dev file locales qt6-base-dev librsvg2-bin \
  desktop-file-utils qt6-translations-l10n
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# The locales of the shipped languages, which the tests of the start-up's locale use.
for locale in en_US de_DE ja_JP; do
  locale -a | grep -qx "$locale.utf8" || "${sudo[@]}" localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
done
