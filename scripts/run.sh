#!/usr/bin/env bash
# Installs what is needed, builds Moravel and runs the shipped example batch
# headless: two time-series evolutions with the perceptron (AND/OR and
# majority of three inputs), about a second each after a 5-second pause.
# At the end it says where the output went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target moravel moravel-batch moravel-arena

BATCH=data/examples/timeseries.ibatch
"$BUILD/moravel-batch" --quiet "$BATCH"

echo
echo "Output of the example batch:"
while IFS= read -r settings; do
  [ -n "$settings" ] || continue
  # The newest run directory of each settings file (<file>0, <file>1, ...).
  latest=$(ls -d "$settings"[0-9]* 2>/dev/null | sort -V | tail -n 1)
  [ -n "$latest" ] && echo "  $PWD/$latest  (evorun.log, generation*.log, best*.ind, *.pop)"
done < "$BATCH"
echo "  batch log: $PWD/$BATCH.log"
echo
echo "Start the window with: bash scripts/gui.sh"
