#!/usr/bin/env bash
# Submits a batch file to Slurm: one array task per line (sbatch --array),
# each running that line with moravel-batch --task into the directory the
# batch mode would use, then a job that waits for the whole array (whatever
# became of its tasks) and writes the batch log FILE.ibatch.log from the
# tasks' records (moravel-batch --merge-log). Run it from the folder the
# batch file's paths are relative to; the nodes must see that folder and the
# build directory under the same paths (a shared file system).
#
# Usage: scripts/slurm-batch.sh FILE.ibatch [options] [-- moravel-batch options]
#   --arena WORLD    every task starts its own moravel-arena with this world
#   --arena-seed S   seed of the arenas' sensor noise (default 1)
#   --build DIR      build directory (default build)
#   --sbatch "OPTS"  more sbatch options for every job (e.g. "-p long -t 2:00:00")
# Prints the array's and the merge job's ids ("ARRAY MERGE"). The tasks'
# console output goes to FILE.ibatch.tasks/slurm-N.out, the merge job's to
# FILE.ibatch.tasks/slurm-merge.out.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build"
BATCH_FILE=""
SBATCH_OPTIONS=""
TASK_OPTIONS=()
EXTRA=()

while [ $# -gt 0 ]; do
  case "$1" in
    --arena|--arena-seed) TASK_OPTIONS+=("$1" "$2"); shift 2 ;;
    --build) BUILD="$(cd "$2" && pwd)"; shift 2 ;;
    --sbatch) SBATCH_OPTIONS="$2"; shift 2 ;;
    --) shift; EXTRA=("--" "$@"); break ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "slurm-batch: unknown option $1 (try --help)" >&2; exit 2 ;;
    *) BATCH_FILE="$1"; shift ;;
  esac
done
if [ -z "$BATCH_FILE" ]; then
  echo "slurm-batch: need a batch file (try --help)." >&2
  exit 2
fi
BATCH="$BUILD/moravel-batch"
COUNT="$("$BATCH" --tasks "$BATCH_FILE")"
if [ "$COUNT" -eq 0 ]; then
  echo "slurm-batch: $BATCH_FILE lists no settings file." >&2
  exit 2
fi

TASKS="$BATCH_FILE.tasks"
mkdir -p "$TASKS"
# Records of an earlier run would be merged as if they were this one's.
rm -f "$TASKS"/task*.log "$TASKS"/slurm-*.out

# Each job runs a command line of its own: quoted here, word by word.
quoted() { printf '%q ' "$@"; }
# shellcheck disable=SC2086
ARRAY_JOB="$(sbatch --parsable $SBATCH_OPTIONS --job-name=moravel-task --array="0-$((COUNT - 1))" \
  --chdir="$PWD" --output="$TASKS/slurm-%a.out" \
  --wrap="$(quoted bash "$ROOT/scripts/batch-task.sh" "$BATCH_FILE" --build "$BUILD" "${TASK_OPTIONS[@]}" "${EXTRA[@]}")")"
ARRAY_JOB="${ARRAY_JOB%%;*}"
# shellcheck disable=SC2086
MERGE_JOB="$(sbatch --parsable $SBATCH_OPTIONS --job-name=moravel-merge --dependency="afterany:$ARRAY_JOB" \
  --chdir="$PWD" --output="$TASKS/slurm-merge.out" \
  --wrap="$(quoted "$BATCH" --merge-log "$BATCH_FILE")")"
MERGE_JOB="${MERGE_JOB%%;*}"
echo "$ARRAY_JOB $MERGE_JOB"
