#!/usr/bin/env bash
# The remote-control example: one program serves its robot link, a second
# one evolves through it over the TCP/IP link. Three processes:
#   1. moravel-arena in lockstep mode plays a Khepera on a pseudo-terminal
#      linked at /tmp/moravel-arena-khepera;
#   2. moravel-batch --serve data/examples/obstacle-avoidance.iconf serves
#      that serial port on port 3500 of this machine (as Control > Server >
#      Start does in the window), to this machine only;
#   3. moravel-batch data/examples/obstacle-avoidance-tcpip.iconf evolves
#      obstacle avoidance on the TCP/IP link (10 generations of 60
#      individuals, 2 epochs of 20 s in Simulation mode).
# Then the server and the arena are stopped. The run's files go to the
# output directory.
#
# Usage: scripts/remote-example.sh [--seed N] [--world NAME] [--port PORT]
#          [--link PATH] [--generations N] [--output DIR] [--build DIR]
#   --seed N         seed of the arena's sensor noise (default 1)
#   --world NAME     arena world: default, corridor, empty or a world file
#   --port PORT      the server's port (default 3500; 0 picks a free one)
#   --link PATH      where the arena links its terminal (default
#                    /tmp/moravel-arena-khepera, the settings file's port)
#   --generations N  generations to evolve (default: the settings file's 10)
#   --output DIR     output directory (default ./obstacle-avoidance-tcpip-run)
#   --build DIR      build directory with moravel-arena and moravel-batch
#                    (default build; both are built there when missing)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SERVED="$ROOT/data/examples/obstacle-avoidance.iconf"
CLIENT="$ROOT/data/examples/obstacle-avoidance-tcpip.iconf"
# The serial port of the served settings file.
LINK=/tmp/moravel-arena-khepera
SEED=1
WORLD=default
PORT=3500
GENERATIONS=
OUTPUT="$PWD/obstacle-avoidance-tcpip-run"
BUILD="$ROOT/build"

while [ $# -gt 0 ]; do
  case "$1" in
    --seed) SEED="$2"; shift 2 ;;
    --world) WORLD="$2"; shift 2 ;;
    --port) PORT="$2"; shift 2 ;;
    --link) LINK="$2"; shift 2 ;;
    --generations) GENERATIONS="$2"; shift 2 ;;
    --output) OUTPUT="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "remote-example: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
if ! [[ "$PORT" =~ ^[0-9]+$ ]] || [ "$PORT" -gt 65535 ]; then
  echo "remote-example: --port needs a number from 0 to 65535" >&2
  exit 2
fi
if [ -n "$GENERATIONS" ] && ! [[ "$GENERATIONS" =~ ^[1-9][0-9]*$ ]]; then
  echo "remote-example: --generations needs a positive whole number" >&2
  exit 2
fi

# The path goes into a settings file as it is.
case "$LINK" in
  *[\"\&\|\\\<\>]*) echo "remote-example: --link takes a path without \" & | \\ < >" >&2; exit 2 ;;
esac

ARENA="$BUILD/arena/moravel-arena"
BATCH="$BUILD/moravel-batch"
if [ ! -x "$ARENA" ] || [ ! -x "$BATCH" ]; then
  echo "remote-example: building moravel-arena and moravel-batch in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=OFF > /dev/null
  cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target moravel-arena moravel-batch
fi

# A link left behind by an arena that was killed may point at a terminal
# that now belongs to someone else: never let the run open it.
if [ -L "$LINK" ]; then
  rm -f "$LINK"
elif [ -e "$LINK" ]; then
  echo "remote-example: $LINK exists and is no link of moravel-arena; remove it first." >&2
  exit 1
fi

WORK="$(mktemp -d)"
ARENA_PID=
SERVER_PID=
stop_all() {
  for pid in $SERVER_PID $ARENA_PID; do
    if kill -0 "$pid" 2> /dev/null; then
      kill -TERM "$pid" 2> /dev/null || true
      wait "$pid" 2> /dev/null || true
    fi
  done
  rm -rf "$WORK"
}
trap stop_all EXIT

# Waits until FILE holds TEXT while process PID lives; WHAT names it.
wait_for_line() {
  local file="$1" text="$2" pid="$3" what="$4"
  for _ in $(seq 200); do
    if grep -q "$text" "$file"; then
      return 0
    fi
    if ! kill -0 "$pid" 2> /dev/null; then
      cat "$file" >&2
      echo "remote-example: $what did not start." >&2
      exit 1
    fi
    sleep 0.05
  done
  cat "$file" >&2
  echo "remote-example: $what did not start in time." >&2
  exit 1
}

"$ARENA" --mode lockstep --seed "$SEED" --world "$WORLD" --link "$LINK" > "$WORK/arena.out" &
ARENA_PID=$!
wait_for_line "$WORK/arena.out" "linked as" "$ARENA_PID" "moravel-arena"
cat "$WORK/arena.out"

# The served settings, with the arena's link when it is not the default.
if [ "$LINK" != /tmp/moravel-arena-khepera ]; then
  sed -e "s|port=\"&#47;tmp&#47;moravel-arena-khepera\"|port=\"$LINK\"|" "$SERVED" > "$WORK/served.iconf"
  SERVED="$WORK/served.iconf"
fi
"$BATCH" --serve --port "$PORT" "$SERVED" > "$WORK/server.out" 2>&1 &
SERVER_PID=$!
wait_for_line "$WORK/server.out" "Listening on port" "$SERVER_PID" "The server (moravel-batch --serve)"
# The port it listens on (the chosen one for --port 0).
PORT="$(sed -n 's/.*Listening on port \([0-9]*\).*/\1/p' "$WORK/server.out" | head -n 1)"
echo "remote-example: serving $LINK on port $PORT"

# The client's settings, with another port or generation count when asked.
SETTINGS="$CLIENT"
if [ "$PORT" != 3500 ] || [ -n "$GENERATIONS" ]; then
  SETTINGS="$WORK/obstacle-avoidance-tcpip.iconf"
  sed -e "s|<commlink-tcpip>|<commlink-tcpip port=\"$PORT\">|" \
    -e "${GENERATIONS:+s|num_generations=\"[0-9]*\"|num_generations=\"$GENERATIONS\"|}" "$CLIENT" > "$SETTINGS"
fi

status=0
"$BATCH" --quiet "$SETTINGS" --output "$OUTPUT" || status=$?
echo "remote-example: the server's log:"
sed 's/^/  /' "$WORK/server.out"
echo "remote-example: run files in $OUTPUT"
exit $status
