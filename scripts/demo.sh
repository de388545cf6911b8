#!/usr/bin/env bash
# Sets everything up, builds, and converts a fresh copy of the shipped version-4 sample
# in console mode, printing the log.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh | tail -n 1)

work=$(mktemp -d)
cp -a samples/Version4.mdpj "$work/"
echo "Converting a copy of samples/Version4.mdpj in $work"
status=0
"$build/bin/vermuta" --console "$work/Version4.mdpj" || status=$?
echo "vermuta exit status: $status"
exit "$status"
