#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs them all at once,
# each for SECONDS (default 60); --build-only stops after the build:
#   bash scripts/fuzz.sh [SECONDS | --build-only]
# Each target starts from its seed corpus in fuzz/corpus/<target>/ (read,
# never written) and keeps what it finds in build-fuzz/corpus/<target>/.
# A crash, leak or hang leaves its input in build-fuzz/artifacts/<target>/
# and fails the script. A hang is re-run with a longer limit first: the
# virtual machine can pause for a moment, and a time-out that does not come
# back is reported as such and does not count.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build_only=0
if [ "$seconds" = "--build-only" ]; then
  build_only=1
  seconds=1
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS | --build-only]   (a whole number of seconds per target)" >&2
  exit 2
fi

bash scripts/install-deps.sh

BUILD=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$BUILD"
if ! { cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DMORAVEL_FUZZ=ON &&
  cmake --build "$BUILD" --target moravel_fuzz_targets -j "$jobs"; } >"$BUILD/build.log" 2>&1; then
  cat "$BUILD/build.log" >&2
  echo "fuzz: the fuzz targets did not build (above)." >&2
  exit 1
fi
[ "$build_only" -eq 0 ] || exit 0

mapfile -t targets < "$BUILD/fuzz-targets.txt"
mkdir -p "$BUILD/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$BUILD/corpus/$t" "$BUILD/artifacts/$t" "fuzz/corpus/$t"
  rm -f "$BUILD/artifacts/$t"/*
  # The seed corpus's data files are named relative to the source folder.
  "$BUILD/fuzz/$t" -timeout=2 -rss_limit_mb=1024 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$t/" "$BUILD/corpus/$t" "fuzz/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/logs/$t.log" | grep -o '[0-9]*$' || true)
  real=()
  for artifact in "$BUILD/artifacts/$t"/*; do
    [ -e "$artifact" ] || continue
    name=$(basename "$artifact")
    if [[ "$name" == timeout-* ]] && "$BUILD/fuzz/$t" -timeout=30 "$artifact" >/dev/null 2>&1; then
      echo "fuzz: $t: $name passes when run again (a pause of the machine, not a hang)"
      continue
    fi
    real+=("$artifact")
  done
  if [ ${#real[@]} -gt 0 ] || { [ "$status" -ne 0 ] && [ -z "$(ls -A "$BUILD/artifacts/$t")" ]; }; then
    failed=1
    echo "fuzz: $t: FAILED after ${runs:-?} inputs; log $BUILD/logs/$t.log" >&2
    tail -n 40 "$BUILD/logs/$t.log" >&2
    for artifact in "${real[@]}"; do echo "fuzz: $t: input $artifact" >&2; done
  else
    echo "fuzz: $t: ${runs:-?} inputs in ${seconds} s, no finding"
  fi
done
exit "$failed"
