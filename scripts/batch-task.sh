#!/usr/bin/env bash
# Runs one task of a batch: line N (from 0) of FILE.ibatch, into exactly the
# output directory the batch would give it, with its batch-log lines in
# FILE.ibatch.tasks/taskN.log (see moravel-batch --help). With --arena, the
# task starts a moravel-arena of its own first, with its terminal in a
# private temporary folder, and points the run's serial port at it, so that
# tasks running side by side on one machine never open each other's arena.
#
# Usage: scripts/batch-task.sh FILE.ibatch [N] [options] [-- moravel-batch options]
#   N               the line; by default the Slurm array index
#                   ($SLURM_ARRAY_TASK_ID)
#   --arena WORLD   start a lockstep arena with this world (a shipped world's
#                   name, see moravel-arena --help, or a world file) for the run
#   --arena-seed S  seed of that arena's sensor noise (default 1)
#   --build DIR     build directory with moravel-batch and moravel-arena
#                   (default build)
# Exit status: that of moravel-batch (0 when the run ended normally).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/arena-process.sh
. "$ROOT/scripts/arena-process.sh"
BUILD="$ROOT/build"
BATCH_FILE=""
TASK="${SLURM_ARRAY_TASK_ID:-}"
WORLD=""
SEED=1
EXTRA=()

while [ $# -gt 0 ]; do
  case "$1" in
    --arena) WORLD="$2"; shift 2 ;;
    --arena-seed) SEED="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --) shift; EXTRA=("$@"); break ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    -*) echo "batch-task: unknown option $1 (try --help)" >&2; exit 2 ;;
    *)
      if [ -z "$BATCH_FILE" ]; then BATCH_FILE="$1"
      else TASK="$1"; fi
      shift ;;
  esac
done
if [ -z "$BATCH_FILE" ] || [ -z "$TASK" ]; then
  echo "batch-task: need a batch file and a task number (or \$SLURM_ARRAY_TASK_ID)." >&2
  exit 2
fi

BATCH="$BUILD/moravel-batch"
ARENA="$BUILD/arena/moravel-arena"
if [ ! -x "$BATCH" ]; then
  echo "batch-task: $BATCH not found; build first (cmake -S . -B build && cmake --build build)." >&2
  exit 2
fi
if [ -z "$WORLD" ]; then
  exec "$BATCH" "${EXTRA[@]}" --task "$TASK" "$BATCH_FILE"
fi
if [ ! -x "$ARENA" ]; then
  echo "batch-task: $ARENA not found; build first." >&2
  exit 2
fi

# The arena's terminal is linked in a folder only this task knows.
PRIVATE="$(mktemp -d "${TMPDIR:-/tmp}/moravel-task.XXXXXX")"
LINK="$PRIVATE/robot"
cleanup() {
  arena_stop
  rm -rf "$PRIVATE"
}
trap cleanup EXIT
if ! arena_start "$PRIVATE/arena.out" "linked as" "$ARENA" --mode lockstep --seed "$SEED" --world "$WORLD" --link "$LINK"; then
  echo "batch-task: moravel-arena did not start." >&2
  exit 1
fi

status=0
"$BATCH" "${EXTRA[@]}" --link-port "$LINK" --task "$TASK" "$BATCH_FILE" || status=$?
exit $status
