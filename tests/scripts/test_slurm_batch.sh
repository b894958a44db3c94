#!/usr/bin/env bash
# scripts/slurm-batch.sh on a single-node Slurm cluster started for the test
# (munged, slurmctld and slurmd with a configuration in a temporary folder):
# the array of four time-series tasks and the merge job give the same run
# folders and batch log as the batch mode running the four settings files
# one after another. The daemons are stopped at the end, also on failure.
# Needs root (the daemons run as root); without it the test is skipped.
# Usage: test_slurm_batch.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE="$1"
BUILD="$2"
SKIP=77
# shellcheck source=batchfixture.sh
. "$SOURCE/tests/scripts/batchfixture.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the Slurm daemons of this test must run as root."
  exit $SKIP
fi
if ! command -v slurmctld > /dev/null || ! command -v munged > /dev/null || ! command -v sbatch > /dev/null; then
  bash "$SOURCE/scripts/install-deps.sh" > /dev/null || true
fi
for tool in slurmctld slurmd sbatch squeue scontrol munged mungekey; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIPPED: $tool is not installed and could not be installed."
    exit $SKIP
  fi
done

WORK="$(mktemp -d)"
CLUSTER="$WORK/cluster"
mkdir -p "$CLUSTER/state" "$CLUSTER/spool"
export SLURM_CONF="$CLUSTER/slurm.conf"
MUNGED_PID=""
CTLD_PID=""
SLURMD_PID=""
stop_cluster() {
  if [ -n "$CTLD_PID" ]; then
    timeout 10 scontrol shutdown > /dev/null 2>&1 || true
  fi
  local pid
  for pid in $SLURMD_PID $CTLD_PID; do
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2> /dev/null || true
  done
  if [ -f "$CLUSTER/munged.pid" ]; then
    MUNGED_PID="$(cat "$CLUSTER/munged.pid")"
    kill "$MUNGED_PID" 2> /dev/null || true
  fi
  rm -rf "$WORK"
}
trap stop_cluster EXIT
fail() {
  echo "FAILED: $*" >&2
  for log in "$CLUSTER"/*.log; do echo "--- $log"; tail -n 20 "$log"; done >&2
  exit 1
}

# Ports of our own, so that another cluster on this machine (or a second run
# of this test) is not disturbed.
free_port() {
  local port
  while true; do
    port=$((20000 + RANDOM % 30000))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
      echo "$port"
      return
    fi
  done
}
CTLD_PORT="$(free_port)"
SLURMD_PORT="$(free_port)"

mungekey --create --keyfile="$CLUSTER/munge.key" > /dev/null 2>&1 || fail "mungekey"
munged --force --key-file="$CLUSTER/munge.key" --socket="$CLUSTER/munge.sock" --pid-file="$CLUSTER/munged.pid" \
  --log-file="$CLUSTER/munged.log" --seed-file="$CLUSTER/munged.seed" || fail "munged did not start"

# The node as slurmd sees this machine (more than it has leaves the node
# unusable).
NODE="$(slurmd -C | head -n 1 | sed -E 's/^NodeName=[^ ]+/NodeName=node1 NodeAddr=127.0.0.1/')"
cat > "$SLURM_CONF" <<CONF
ClusterName=moraveltest
SlurmctldHost=localhost
SlurmctldPort=$CTLD_PORT
SlurmdPort=$SLURMD_PORT
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$CLUSTER/munge.sock
StateSaveLocation=$CLUSTER/state
SlurmdSpoolDir=$CLUSTER/spool
SlurmctldPidFile=$CLUSTER/slurmctld.pid
SlurmdPidFile=$CLUSTER/slurmd.pid
SlurmctldLogFile=$CLUSTER/slurmctld.log
SlurmdLogFile=$CLUSTER/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
DependencyParameters=kill_invalid_depend
SchedulerParameters=sched_min_interval=0,batch_sched_delay=0
$NODE
PartitionName=debug Nodes=ALL Default=YES State=UP
CONF

slurmctld -D -f "$SLURM_CONF" -i > "$CLUSTER/slurmctld.out" 2>&1 &
CTLD_PID=$!
slurmd -D -N node1 -f "$SLURM_CONF" > "$CLUSTER/slurmd.out" 2>&1 &
SLURMD_PID=$!
idle=0
for _ in $(seq 300); do
  if sinfo -h -N -o "%T" 2> /dev/null | grep -q idle; then idle=1; break; fi
  kill -0 "$CTLD_PID" 2> /dev/null && kill -0 "$SLURMD_PID" 2> /dev/null || break
  sleep 0.1
done
[ "$idle" -eq 1 ] || fail "the node did not become idle ($(sinfo -h -N 2>&1 | head -n 1))"

make_timeseries_batch "$WORK/sequential" "$SOURCE"
make_timeseries_batch "$WORK/slurm" "$SOURCE"
(cd "$WORK/sequential" && "$BUILD/moravel-batch" --quiet --pause 0 four.ibatch > /dev/null)

JOBS="$(cd "$WORK/slurm" && bash "$SOURCE/scripts/slurm-batch.sh" four.ibatch --build "$BUILD" -- --quiet)" ||
  fail "slurm-batch.sh did not submit"
read -r ARRAY_JOB MERGE_JOB <<< "$JOBS"
# Bounded wait for the array and the merge job to leave the queue.
done_jobs=0
for _ in $(seq 1200); do
  if [ -z "$(squeue -h -j "$ARRAY_JOB,$MERGE_JOB" 2> /dev/null)" ]; then done_jobs=1; break; fi
  sleep 0.1
done
[ "$done_jobs" -eq 1 ] || fail "jobs still queued after 120 s: $(squeue -h 2>&1)"

# The output files, not the job states: a node that cannot launch reports
# success without running anything.
for n in 0 1 2 3; do
  grep -q "moravel-batch: ts$n.iconf -> ts$n.iconf0: finished" "$WORK/slurm/four.ibatch.tasks/slurm-$n.out" ||
    fail "array task $n did not finish its run: $(cat "$WORK/slurm/four.ibatch.tasks/slurm-$n.out" 2>&1)"
done
grep -q "Merged the records of 4 tasks" "$WORK/slurm/four.ibatch.tasks/slurm-merge.out" ||
  fail "the merge job did not merge: $(cat "$WORK/slurm/four.ibatch.tasks/slurm-merge.out" 2>&1)"
expect_four_runs "$WORK/slurm" || fail "run folders"
same_runs "$WORK/sequential" "$WORK/slurm" || fail "the Slurm tasks differ from the batch"
echo "slurm batch: OK"
