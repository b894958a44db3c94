#!/usr/bin/env bash
# scripts/parallel-batch.sh on this machine: four time-series settings files
# run side by side give the same run folders and batch log as the batch mode
# running them one after another; two arena tasks side by side each reach
# their own moravel-arena.
# Usage: test_parallel_batch.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE="$1"
BUILD="$2"
# shellcheck source=batchfixture.sh
. "$SOURCE/tests/scripts/batchfixture.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

make_timeseries_batch "$WORK/sequential" "$SOURCE"
make_timeseries_batch "$WORK/parallel" "$SOURCE"
(cd "$WORK/sequential" && "$BUILD/moravel-batch" --quiet --pause 0 four.ibatch > console.txt) 
rm "$WORK/sequential/console.txt"
(cd "$WORK/parallel" && bash "$SOURCE/scripts/parallel-batch.sh" four.ibatch -j 4 --build "$BUILD" -- --quiet > console.txt)
rm "$WORK/parallel/console.txt"
expect_four_runs "$WORK/parallel"
same_runs "$WORK/sequential" "$WORK/parallel" || { echo "FAILED: parallel tasks differ from the batch" >&2; exit 1; }

# Two arena runs side by side, each with the robot's serial port of the
# settings file overridden: both must evolve (a shared terminal would garble
# both conversations).
mkdir -p "$WORK/arena"
for n in 0 1; do
  sed -E 's/num_generations="[0-9]+"/num_generations="1"/; s/life_time="[0-9]+"/life_time="2"/' \
    "$SOURCE/data/examples/obstacle-avoidance.iconf" > "$WORK/arena/oa$n.iconf"
  echo "oa$n.iconf" >> "$WORK/arena/two.ibatch"
done
(cd "$WORK/arena" && bash "$SOURCE/scripts/parallel-batch.sh" two.ibatch -j 2 --arena default --build "$BUILD" \
  > console.txt 2>&1) || { cat "$WORK/arena/console.txt"; echo "FAILED: arena tasks" >&2; exit 1; }
# Each task names the private terminal of its own arena.
if [ "$(grep -o "Link port set to .*/robot" "$WORK/arena/console.txt" | sort -u | wc -l)" -ne 2 ]; then
  cat "$WORK/arena/console.txt"
  echo "FAILED: the two arena tasks did not get a terminal each" >&2
  exit 1
fi
for n in 0 1; do
  if [ ! -f "$WORK/arena/oa$n.iconf0/001.pop" ]; then
    cat "$WORK/arena/console.txt"
    echo "FAILED: arena task $n did not finish its generation" >&2
    exit 1
  fi
done
# Every task reached a robot: no run reports a link error.
if grep -E "Error code|Fatal error" "$WORK/arena/console.txt"; then
  echo "FAILED: an arena task reported link errors" >&2
  exit 1
fi
echo "parallel batch: OK"
