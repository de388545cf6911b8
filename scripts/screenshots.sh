#!/usr/bin/env bash
# Sets everything up, builds, and draws every window of the programs from the real
# widgets (no display needed) into docs/screenshots/, for the README: English there,
# German in de/ and Japanese in ja/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# The Japanese windows need a font with Japanese characters.
scripts/install-packages.sh fonts-noto-cjk
build=$(scripts/build.sh | tail -n 1)
for language in 1033:. 1031:de 1041:ja; do
  QT_QPA_PLATFORM=offscreen "$build/tools/window-screenshots" "docs/screenshots/${language#*:}" \
    "$build/bin/LangId/${language%%:*}"
done
