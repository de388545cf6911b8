#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS, starting from its
# seed corpus in fuzz/corpus/<target>/; prints executions and findings per target and
# fails when a target found something (the input lands in build-fuzz/findings/<target>/).
#   scripts/fuzz.sh [SECONDS]      (60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
scripts/setup.sh
scripts/install-packages.sh clang libclang-rt-14-dev

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF >/dev/null
# The layer check too: only this build has fuzz/'s targets, which say what fuzz/ may use.
cmake --build "$build" -j"$(nproc)" --target layer_check fuzz_targets >/dev/null

status=0
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  log=$build/$target.log
  # New inputs go to the build's corpus; the seeds in the repository stay as they are.
  if ! "$build/fuzz/$target" "$corpus" "$seeds" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048 >"$log" 2>&1; then
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo 0)
  found=$(find "$findings" -type f | wc -l)
  echo "$target: $runs executions, coverage $coverage, $found findings"
  if ((found)); then
    status=1
    find "$findings" -type f
  fi
done
exit "$status"
