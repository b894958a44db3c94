#!/usr/bin/env bash
# Makes the README's fitness plot: builds moravel-batch, runs the shipped
# time-series example (a perceptron learning AND and OR, 20 generations in
# about a second) into a scratch directory and copies the fitness.svg it
# wrote to docs/fitness-timeseries-andor.svg.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target moravel-batch

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$BUILD/moravel-batch" --quiet data/examples/timeseries-andor.iconf --output "$scratch/run"
mkdir -p docs
cp "$scratch/run/fitness.svg" docs/fitness-timeseries-andor.svg
echo "Wrote docs/fitness-timeseries-andor.svg"
