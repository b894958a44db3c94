# Starting and stopping a moravel-arena for a run: sourced by the scripts
# that need one (arena-example.sh, batch-task.sh).

# arena_start OUT READY COMMAND...: runs COMMAND (moravel-arena and its
# options) in the background with its output in OUT, sets ARENA_PID, and
# waits up to 10 s for a line holding READY, which the arena prints once it
# serves. Fails, with the arena's output on the standard error, when the
# arena ended or never announced itself.
arena_start() {
  local out="$1" ready="$2"
  shift 2
  "$@" > "$out" 2>&1 &
  ARENA_PID=$!
  for _ in $(seq 200); do
    grep -q "$ready" "$out" && return 0
    kill -0 "$ARENA_PID" 2> /dev/null || break
    sleep 0.05
  done
  grep -q "$ready" "$out" && return 0
  cat "$out" >&2
  return 1
}

# arena_stop: ends the arena started by arena_start, if it still runs.
arena_stop() {
  if [ -n "${ARENA_PID:-}" ] && kill -0 "$ARENA_PID" 2> /dev/null; then
    kill -TERM "$ARENA_PID" 2> /dev/null || true
    wait "$ARENA_PID" 2> /dev/null || true
  fi
}
