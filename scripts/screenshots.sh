#!/usr/bin/env bash
# Sets everything up, builds, and draws every window of the programs from the real
# widgets (no display needed) into docs/screenshots/, for the README.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh | tail -n 1)
QT_QPA_PLATFORM=offscreen "$build/tools/window-screenshots" docs/screenshots
