#!/usr/bin/env bash
# The link bench with its system calls: runs link_bench once for the rates,
# then twice more under strace (following the moravel-arena child too) with
# two fixed numbers of cycles; the difference of the counted calls over the
# difference of the cycles is the cost of one control cycle, without the
# start-up. strace slows the runs down, not the count.
#
# Usage: bench/link_bench.sh [build dir, default build] [seconds, default 3]
set -euo pipefail
BUILD="${1:-build}"
SECONDS_PER_RUN="${2:-3}"
BENCH="$BUILD/bench/link_bench"
if [ ! -x "$BENCH" ]; then
  echo "link_bench.sh: $BENCH is missing; build the project first." >&2
  exit 1
fi
"$BENCH" "$SECONDS_PER_RUN"

if ! command -v strace > /dev/null; then
  echo "link_bench.sh: strace is not installed (scripts/install-deps.sh installs it); no system-call count."
  exit 0
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
count() {
  strace -f -c -o "$out/$1.txt" "$BENCH" --pty-only --cycles "$1" > /dev/null
  awk '$NF == "total" { print $4 }' "$out/$1.txt"
}
small=800
large=4000
calls_small=$(count $small)
calls_large=$(count $large)
awk -v a="$calls_small" -v b="$calls_large" -v n=$((large - small)) \
  'BEGIN { printf "pseudo-terminal:  %.1f system calls per cycle (both processes, counted by strace -f -c)\n", (b - a) / n }'
strace -f -c -o "$out/top.txt" "$BENCH" --pty-only --cycles $large > /dev/null
echo "the calls of a $large-cycle run, most frequent first:"
awk 'NR > 2 && $NF != "total" && $1 !~ /^-/ { print "  " $NF ": " $4 }' "$out/top.txt" | sort -t: -k2 -n -r | head -6
