#!/usr/bin/env bash
# Times the runs on big generated projects next to the standard tool that does the same
# amount of file work, in the optimised build: each run starts on a fresh copy, and the
# table gives the median of the runs, the ratio and our peak memory.
#   scripts/bench.sh [--cold] [--large] [RUNS]    (5 runs by default)
#     --cold    each workload is timed a second time with the page cache dropped before
#               every command (as root), so that what is read comes from the disk
#     --large   adds a conversion ten times larger (10^7 records, about 3 GB), to show
#               that the time grows with the records and the memory does not
# It needs about 8 GB in $TMPDIR, 20 GB more with --large.
set -euo pipefail
cd "$(dirname "$0")/.."

cold=false
large=false
runs=5
for argument in "$@"; do
  case $argument in
    --cold) cold=true ;;
    --large) large=true ;;
    [1-9] | [1-9][0-9]) runs=$argument ;;
    *) echo "usage: scripts/bench.sh [--cold] [--large] [RUNS]" >&2; exit 2 ;;
  esac
done
if $cold && { [[ $EUID -ne 0 ]] || [[ ! -w /proc/sys/vm/drop_caches ]]; }; then
  echo "--cold drops the page cache, which takes root (/proc/sys/vm/drop_caches)" >&2
  exit 2
fi
scripts/setup.sh
build=$(scripts/build.sh --release | tail -n 1)
bin=$build/bin
projects=$build/tools/bench-projects

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export work=$scratch/work

now() { date +%s%N; }

# Runs the command and prints "milliseconds peak-KiB"; a command that fails ends the script.
timed() {
  local begin end
  begin=$(now)
  if ! /usr/bin/time -f %M -o "$scratch/rss" "$@" >/dev/null; then
    echo "failed: $*" >&2
    kill -TERM $$
  fi
  end=$(now)
  echo "$(( (end - begin) / 1000000 )) $(cat "$scratch/rss")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Writes back what is dirty, then empties the page cache and the dentry and inode caches.
drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}

# measure NAME TEMPLATE OURS PEER CACHE: each command gets a fresh copy of TEMPLATE as $work
# (OURS and PEER are shell snippets), with the page cache as it is (warm) or dropped
# (cold). Our runs flush what they write, a plain cp does not: the peer is timed a second
# time followed by sync, for the cost of that flush.
measure() {
  local name=$1 template=$2 ours=$3 peer=$4 cache=$5
  local ourTimes=() peerTimes=() syncedTimes=() peaks=() ms kib
  for ((i = 0; i < runs; i++)); do
    for kind in ours peer synced; do
      # The removals' and the copy's writes settle before the clock starts.
      rm -rf "$scratch/work" "$scratch/work.copy" && cp -a "$template" "$scratch/work" && sync
      sleep 1
      if [[ $cache == cold ]]; then
        drop_caches
      fi
      case $kind in
        ours) read -r ms kib < <(timed bash -c "$ours")
              ourTimes+=("$ms") peaks+=("$kib") ;;
        peer) read -r ms _ < <(timed bash -c "$peer")
              peerTimes+=("$ms") ;;
        synced) read -r ms _ < <(timed bash -c "$peer && sync")
                syncedTimes+=("$ms") ;;
      esac
    done
  done
  local our peerMs synced peak
  our=$(printf '%s\n' "${ourTimes[@]}" | median)
  peerMs=$(printf '%s\n' "${peerTimes[@]}" | median)
  synced=$(printf '%s\n' "${syncedTimes[@]}" | median)
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
  awk -v name="$name" -v our="$our" -v peer="$peerMs" -v synced="$synced" -v peak="$peak" 'BEGIN {
    printf "| %s | %d ms | %d ms | %.2f | %d ms | %.2f | %.1f MiB |\n",
      name, our, peer, our / peer, synced, our / synced, peak / 1024 }'
}

# workload NAME TEMPLATE OURS PEER: measured warm, and cold too with --cold.
workload() {
  local name=$1
  shift
  if $cold; then
    measure "$name, warm" "$@" warm
    measure "$name, cold" "$@" cold
  else
    measure "$name" "$@" warm
  fi
}

echo "Generating the projects in $scratch ..." >&2
"$projects" conversion "$scratch/conversion.mdpj"
"$projects" recovery "$scratch/recovery.mdpj"
"$projects" replay "$scratch/replay.mdpj"
head -c 1073741824 /dev/urandom >"$scratch/1GiB"
if $large; then
  "$projects" conversion "$scratch/conversion-large.mdpj" 2000
fi

echo "| workload (median of $runs runs) | ours | peer | ratio | peer, then sync | ratio | our peak memory |"
echo "|---|---|---|---|---|---|---|"
workload "conversion, 10^6 records in 200 tables; peer: cp -a" "$scratch/conversion.mdpj" \
  "$bin/vermuta --console \$work" "cp -a \$work \$work.copy"
if $large; then
  workload "conversion, 10^7 records in 2000 tables; peer: cp -a" \
    "$scratch/conversion-large.mdpj" "$bin/vermuta --console \$work" "cp -a \$work \$work.copy"
fi
workload "recovery, 10^5 entries, 10^4 backups; peer: find -writable, find -delete" \
  "$scratch/recovery.mdpj" "$bin/salvane --console \$work" \
  "find \$work -writable >/dev/null && find \$work -name '*.old' -delete"
workload "replay of 1 GiB from 8 journals; peer: cp of 1 GiB" "$scratch/replay.mdpj" \
  "$bin/salvane --console \$work" "cp $scratch/1GiB \$work/1GiB.copy"
"$projects" crc
