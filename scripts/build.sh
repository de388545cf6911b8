#!/usr/bin/env bash
# Builds the tools into build/ (or build-sanitize/ with --sanitize); programs land in <build>/bin.
set -euo pipefail
cd "$(dirname "$0")/.."

# Our own builds treat every warning as an error; a user's build does not have to.
build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON)
if [[ ${1:-} == --sanitize ]]; then
  build=build-sanitize
  options=(-DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_WERROR=ON)
fi
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "$build"
