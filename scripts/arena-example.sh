#!/usr/bin/env bash
# The no-hardware robot examples: evolves a simulated Khepera in
# moravel-arena (lockstep mode) with moravel-batch, then stops the arena.
# The run's files (evorun.log, generation*.log, best*.ind, *.pop) go to the
# output directory.
#
#   obstacle-avoidance     "Infrared Braitenberg" over the Serial Port link;
#                          the arena's terminal is linked at
#                          /tmp/moravel-arena-khepera, the settings file's port
#   obstacle-avoidance-webots
#                          the same task with the extension board over the
#                          simulator link (Webots, a loopback TCP port)
#   vision-navigation      "Vision-based navigation with Khepera" in the
#                          striped arena over the simulator link
#   vision-navigation-embedded
#                          the same task with the embedded spiking network
#                          running on the arena's board
#   moving-obstacle, object-distinction, egomotion
#                          the other extension-board experiments over the
#                          simulator link, each in its own world
#                          (moving-obstacle, object-distinction, optic-flow)
# The settings are data/examples/NAME.iconf; each example's figures are in
# the README.
#
# Usage: scripts/arena-example.sh [--example NAME] [--seed N] [--world NAME]
#                                 [--port N] [--output DIR] [--build DIR]
#                                 [--bluetooth]
#   --example NAME  one of the examples above (default obstacle-avoidance)
#   --seed N        seed of the arena's sensor noise (default 1)
#   --world NAME    arena world: a shipped one by name or a world file
#                   (default: the example's own world, see above)
#   --port N        the board's loopback port for the simulator link (default
#                   10020, where the settings files look; another port is
#                   written into a copy of the settings file)
#   --output DIR    output directory (default ./NAME-run)
#   --build DIR     build directory with moravel-arena and moravel-batch
#                   (default build; both are built there when missing)
#   --bluetooth     obstacle-avoidance over the Bluetooth link (below)
# With --bluetooth the same evolution runs over the Bluetooth link: the
# arena puts a simulated Bluetooth module (HCI) on its terminal, linked at
# /tmp/moravel-arena-khepera-bt, and moravel-batch runs
# data/examples/obstacle-avoidance-bluetooth.iconf, whose robot's module
# address is the one the arena's inquiry reports.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/arena-process.sh
. "$ROOT/scripts/arena-process.sh"
# The serial port of the obstacle-avoidance settings file.
LINK=/tmp/moravel-arena-khepera
EXAMPLE=obstacle-avoidance
# How the arena serves that path: the robot's own line, or --hci for a
# Bluetooth module in front of it.
LINE_OPTION=--link
BLUETOOTH=0
SEED=1
WORLD=
PORT=10020
OUTPUT=
BUILD="$ROOT/build"

while [ $# -gt 0 ]; do
  case "$1" in
    --example) EXAMPLE="$2"; shift 2 ;;
    --seed) SEED="$2"; shift 2 ;;
    --port) PORT="$2"; shift 2 ;;
    --world) WORLD="$2"; shift 2 ;;
    --output) OUTPUT="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --bluetooth) BLUETOOTH=1; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "arena-example: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done

case "$EXAMPLE" in
  obstacle-avoidance) BOARD=0; DEFAULT_WORLD=default ;;
  obstacle-avoidance-webots) BOARD=1; DEFAULT_WORLD=default ;;
  vision-navigation|vision-navigation-embedded) BOARD=1; DEFAULT_WORLD=striped ;;
  moving-obstacle|object-distinction) BOARD=1; DEFAULT_WORLD="$EXAMPLE" ;;
  egomotion) BOARD=1; DEFAULT_WORLD=optic-flow ;;
  *) echo "arena-example: unknown example $EXAMPLE (try --help)" >&2; exit 2 ;;
esac
if ! [[ "$PORT" =~ ^[0-9]+$ ]] || [ "$PORT" -lt 1 ] || [ "$PORT" -gt 65535 ]; then
  echo "arena-example: --port takes a port number 1 to 65535, not $PORT" >&2
  exit 2
fi
SETTINGS="$ROOT/data/examples/$EXAMPLE.iconf"
if [ "$BLUETOOTH" -eq 1 ]; then
  if [ "$EXAMPLE" != obstacle-avoidance ]; then
    echo "arena-example: --bluetooth runs the obstacle-avoidance example only." >&2
    exit 2
  fi
  SETTINGS="$ROOT/data/examples/obstacle-avoidance-bluetooth.iconf"
  LINK=/tmp/moravel-arena-khepera-bt
  LINE_OPTION=--hci
fi
WORLD="${WORLD:-$DEFAULT_WORLD}"
OUTPUT="${OUTPUT:-$PWD/$EXAMPLE-run}"

ARENA="$BUILD/arena/moravel-arena"
BATCH="$BUILD/moravel-batch"
if [ ! -x "$ARENA" ] || [ ! -x "$BATCH" ]; then
  echo "arena-example: building moravel-arena and moravel-batch in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=OFF > /dev/null
  cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target moravel-arena moravel-batch
fi

ARENA_OUT="$(mktemp)"
SETTINGS_COPY=
if [ "$BOARD" -eq 1 ]; then
  # The settings files name no port: the simulator link's default, 10020.
  if [ "$PORT" -ne 10020 ]; then
    SETTINGS_COPY="$(mktemp --suffix=.iconf)"
    sed "s/<commlink-webots>/<commlink-webots port=\"$PORT\">/" "$SETTINGS" > "$SETTINGS_COPY"
    SETTINGS="$SETTINGS_COPY"
  fi
  READY="board on 127.0.0.1:"
  ARENA_ARGS=(--board-port "$PORT")
else
  # A link left behind by an arena that was killed may point at a terminal
  # that now belongs to someone else: never let the run open it. One whose
  # arena still runs belongs to someone else's run: leave it alone.
  if [ -L "$LINK" ] && pgrep -f -- "moravel-arena .*$LINE_OPTION $LINK( |\$)" > /dev/null; then
    echo "arena-example: a moravel-arena still serves $LINK (another run?); stop it first." >&2
    exit 1
  elif [ -L "$LINK" ]; then
    rm -f "$LINK"
  elif [ -e "$LINK" ]; then
    echo "arena-example: $LINK exists and is no link of moravel-arena; remove it first." >&2
    exit 1
  fi
  READY="linked as"
  ARENA_ARGS=("$LINE_OPTION" "$LINK")
fi
cleanup() {
  arena_stop
  rm -f "$ARENA_OUT" ${SETTINGS_COPY:+"$SETTINGS_COPY"}
}
trap cleanup EXIT

# The arena announces its robot and then its link or its port once it serves.
if ! arena_start "$ARENA_OUT" "$READY" "$ARENA" --mode lockstep --seed "$SEED" --world "$WORLD" "${ARENA_ARGS[@]}"; then
  echo "arena-example: moravel-arena did not start or did not announce its link or port." >&2
  exit 1
fi
cat "$ARENA_OUT"

status=0
"$BATCH" --quiet "$SETTINGS" --output "$OUTPUT" || status=$?
echo "arena-example: run files in $OUTPUT"
exit $status
