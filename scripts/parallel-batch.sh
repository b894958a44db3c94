#!/usr/bin/env bash
# Runs the lines of a batch file side by side with GNU parallel, on the
# cores of this machine or on a few machines over ssh, then writes the batch
# log FILE.ibatch.log as the batch mode would (moravel-batch --merge-log).
# The output directories are those the batch mode would use.
#
# Usage: scripts/parallel-batch.sh FILE.ibatch [options] [-- moravel-batch options]
#   -j N               tasks at once per machine (default: the number of cores)
#   --sshlogin LOGINS  machines to use, as GNU parallel takes them
#                      ("host1,host2" or ":" for this one); they must see this
#                      folder and the build directory under the same paths
#                      (a shared file system)
#   --arena WORLD      every task starts its own moravel-arena with this world
#   --arena-seed S     seed of the arenas' sensor noise (default 1)
#   --build DIR        build directory (default build)
# Exit status: 0 when every task ran to its end and the log was merged.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build"
BATCH_FILE=""
JOBS="$(nproc 2>/dev/null || echo 2)"
SSHLOGIN=""
TASK_OPTIONS=()
EXTRA=()

while [ $# -gt 0 ]; do
  case "$1" in
    -j) JOBS="$2"; shift 2 ;;
    --sshlogin) SSHLOGIN="$2"; shift 2 ;;
    --arena|--arena-seed) TASK_OPTIONS+=("$1" "$2"); shift 2 ;;
    --build) BUILD="$(cd "$2" && pwd)"; shift 2 ;;
    --) shift; EXTRA=("--" "$@"); break ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "parallel-batch: unknown option $1 (try --help)" >&2; exit 2 ;;
    *) BATCH_FILE="$1"; shift ;;
  esac
done
if [ -z "$BATCH_FILE" ]; then
  echo "parallel-batch: need a batch file (try --help)." >&2
  exit 2
fi
if ! command -v parallel > /dev/null; then
  echo "parallel-batch: GNU parallel is not installed (bash scripts/install-deps.sh)." >&2
  exit 2
fi
BATCH="$BUILD/moravel-batch"
COUNT="$("$BATCH" --tasks "$BATCH_FILE")"

# Records of an earlier run would be merged as if they were this one's.
rm -f "$BATCH_FILE.tasks"/task*.log

SSH=()
if [ -n "$SSHLOGIN" ]; then
  SSH=(--sshlogin "$SSHLOGIN" --workdir "$PWD")
fi
failed=0
if [ "$COUNT" -gt 0 ]; then
  seq 0 $((COUNT - 1)) | parallel --will-cite -q -k -j "$JOBS" "${SSH[@]}" \
    bash "$ROOT/scripts/batch-task.sh" "$BATCH_FILE" "{}" --build "$BUILD" "${TASK_OPTIONS[@]}" "${EXTRA[@]}" ||
    failed=$?
fi
merged=0
"$BATCH" --merge-log "$BATCH_FILE" || merged=$?
if [ "$failed" -ne 0 ]; then
  echo "parallel-batch: $failed of $COUNT tasks failed (see their lines above)." >&2
  exit 1
fi
exit "$merged"
