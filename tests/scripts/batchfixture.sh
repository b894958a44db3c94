# Shared by the tests of the batch scripts (sourced): a folder with four
# time-series settings files and their batch file, and the comparison of two
# such folders after their runs, dates and clock times aside.

# make_timeseries_batch DIR SOURCE_DIR: four settings files (two tasks, two
# seeds each) and "four.ibatch" listing them.
make_timeseries_batch() {
  local dir="$1" source="$2"
  mkdir -p "$dir/data"
  cp -r "$source/data/timeseries" "$dir/data/"
  local n=0 task seed
  : > "$dir/four.ibatch"
  for task in andor majority3; do
    for seed in 11 12; do
      sed -E "s/seed=\"[0-9]+\"/seed=\"$seed\"/; s/num_generations=\"[0-9]+\"/num_generations=\"6\"/" \
        "$source/data/examples/timeseries-$task.iconf" > "$dir/ts$n.iconf"
      echo "ts$n.iconf" >> "$dir/four.ibatch"
      n=$((n + 1))
    done
  done
}

# masked_copy FROM TO: the run folders and the batch log of FROM, with dates
# and times replaced, and without the tasks' own records.
masked_copy() {
  local from="$1" to="$2" file rel
  mkdir -p "$to"
  (cd "$from" && find . -type f ! -path "./four.ibatch.tasks/*" ! -path "./data/*") | while read -r rel; do
    mkdir -p "$to/$(dirname "$rel")"
    sed -E 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<date>/g;
            s/[0-9]{2}:[0-9]{2}:[0-9]{2}/<time>/g' "$from/$rel" > "$to/$rel"
  done
}

# same_runs REFERENCE OTHER: fails (with the differences) unless OTHER holds
# the same run folders, files and batch log as REFERENCE.
same_runs() {
  local work
  work="$(mktemp -d)"
  masked_copy "$1" "$work/reference"
  masked_copy "$2" "$work/other"
  local status=0
  diff -r "$work/reference" "$work/other" | head -40 || true
  diff -rq "$work/reference" "$work/other" > /dev/null || status=1
  rm -rf "$work"
  return $status
}

# expect_four_runs DIR: the four run folders exist, each with the population
# files of its six generations (a task that never ran leaves none).
expect_four_runs() {
  local n
  for n in 0 1 2 3; do
    if [ ! -f "$1/ts$n.iconf0/006.pop" ] || [ ! -s "$1/ts$n.iconf0/evorun.log" ]; then
      echo "FAILED: $1/ts$n.iconf0 lacks its run files:" >&2
      ls -la "$1/ts$n.iconf0" >&2 2> /dev/null || echo "(no such folder)" >&2
      return 1
    fi
  done
}
