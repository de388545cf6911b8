#!/usr/bin/env bash
# Installs what building, testing and timing the tools needs on Debian (only what is missing).
set -euo pipefail

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libxcb1-dev xvfb xauth util-linux time man-db dpkg-dev file locales qt6-base-dev qt6-svg-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if ((${#missing[@]})); then
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales of the shipped languages, which the tests of the start-up's locale use.
for locale in en_US de_DE ja_JP; do
  locale -a | grep -qx "$locale.utf8" || "${sudo[@]}" localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
done
