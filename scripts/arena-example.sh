#!/usr/bin/env bash
# The no-hardware robot example: evolves obstacle avoidance for a simulated
# Khepera. Starts moravel-arena in lockstep mode with its terminal linked at
# /tmp/moravel-arena-khepera (the serial port named in the settings file),
# runs moravel-batch on data/examples/obstacle-avoidance.iconf (20 generations
# of 60 individuals, 2 epochs of 20 s each in Simulation mode) and stops the
# arena again. The run's files (evorun.log, generation*.log, best*.ind,
# *.pop) go to the output directory.
#
# With --bluetooth the same evolution runs over the Bluetooth link: the
# arena puts a simulated Bluetooth module (HCI) on its terminal, linked at
# /tmp/moravel-arena-khepera-bt, and moravel-batch runs
# data/examples/obstacle-avoidance-bluetooth.iconf, whose robot's module
# address is the one the arena's inquiry reports.
#
# Usage: scripts/arena-example.sh [--bluetooth] [--seed N] [--world NAME] [--output DIR] [--build DIR]
#   --bluetooth   over the Bluetooth link instead of the serial port
#   --seed N      seed of the arena's sensor noise (default 1)
#   --world NAME  arena world: default, corridor, empty or a world file
#   --output DIR  output directory (default ./obstacle-avoidance-run)
#   --build DIR   build directory with moravel-arena and moravel-batch
#                 (default build; both are built there when missing)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SETTINGS="$ROOT/data/examples/obstacle-avoidance.iconf"
# The serial port of the settings file.
LINK=/tmp/moravel-arena-khepera
# How the arena serves that path: the robot's own line, or --hci for a
# Bluetooth module in front of it.
LINE_OPTION=--link
SEED=1
WORLD=default
OUTPUT="$PWD/obstacle-avoidance-run"
BUILD="$ROOT/build"

while [ $# -gt 0 ]; do
  case "$1" in
    --seed) SEED="$2"; shift 2 ;;
    --world) WORLD="$2"; shift 2 ;;
    --output) OUTPUT="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --bluetooth) SETTINGS="$ROOT/data/examples/obstacle-avoidance-bluetooth.iconf"
      LINK=/tmp/moravel-arena-khepera-bt; LINE_OPTION=--hci; shift ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "arena-example: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done

ARENA="$BUILD/arena/moravel-arena"
BATCH="$BUILD/moravel-batch"
if [ ! -x "$ARENA" ] || [ ! -x "$BATCH" ]; then
  echo "arena-example: building moravel-arena and moravel-batch in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=OFF > /dev/null
  cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target moravel-arena moravel-batch
fi

# A link left behind by an arena that was killed may point at a terminal
# that now belongs to someone else: never let the run open it.
if [ -L "$LINK" ]; then
  rm -f "$LINK"
elif [ -e "$LINK" ]; then
  echo "arena-example: $LINK exists and is no link of moravel-arena; remove it first." >&2
  exit 1
fi

ARENA_OUT="$(mktemp)"
"$ARENA" --mode lockstep --seed "$SEED" --world "$WORLD" "$LINE_OPTION" "$LINK" > "$ARENA_OUT" &
ARENA_PID=$!
stop_arena() {
  if kill -0 "$ARENA_PID" 2> /dev/null; then
    kill -TERM "$ARENA_PID" 2> /dev/null || true
    wait "$ARENA_PID" 2> /dev/null || true
  fi
  rm -f "$ARENA_OUT"
}
trap stop_arena EXIT

# The arena announces its terminal and then its link once it serves.
for _ in $(seq 200); do
  if grep -q "linked as" "$ARENA_OUT"; then
    break
  fi
  if ! kill -0 "$ARENA_PID" 2> /dev/null; then
    echo "arena-example: moravel-arena did not start." >&2
    exit 1
  fi
  sleep 0.05
done
if ! grep -q "linked as" "$ARENA_OUT"; then
  echo "arena-example: moravel-arena did not announce its link." >&2
  exit 1
fi
cat "$ARENA_OUT"

status=0
"$BATCH" --quiet "$SETTINGS" --output "$OUTPUT" || status=$?
echo "arena-example: run files in $OUTPUT"
exit $status
