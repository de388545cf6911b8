#!/usr/bin/env bash
# Sets everything up, builds, and recovers a fresh copy of the shipped damaged sample in
# console mode, printing the log. With "convert", converts a fresh copy of the shipped
# version-4 sample instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh | tail -n 1)

work=$(mktemp -d)
status=0
if [[ ${1:-recover} == convert ]]; then
  cp -a samples/Version4.mdpj "$work/"
  echo "Converting a copy of samples/Version4.mdpj in $work"
  "$build/bin/vermuta" --console "$work/Version4.mdpj" || status=$?
else
  cp -a samples/Damaged.mdpj "$work/"
  echo "Recovering a copy of samples/Damaged.mdpj in $work"
  "$build/bin/salvane" --console "$work/Damaged.mdpj" || status=$?
fi
echo "exit status: $status"
exit "$status"
