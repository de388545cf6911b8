#!/usr/bin/env bash
# Builds the tools into build/ (build-sanitize/ with --sanitize, build-release/ with
# --release); programs land in <build>/bin, tests in <build>/tests.
set -euo pipefail
cd "$(dirname "$0")/.."

# Our own builds treat every warning as an error; a user's build does not have to.
case ${1:-} in
  --sanitize)
    build=build-sanitize
    options=(-DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON) ;;
  --release)
    build=build-release
    options=(-DCMAKE_BUILD_TYPE=Release) ;;
  *)
    build=build
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
esac
cmake -S . -B "$build" "${options[@]}" -DQUORVEL_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "$build"
