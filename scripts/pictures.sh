#!/usr/bin/env bash
# Makes the README's pictures from the test suite and copies them into docs/:
#   docs/arena-viewer.png  the window of moravel-arena --view on the default
#                         world with two robots (the GUI test
#                         ArenaViewPictureTest, which also checks it).
# Builds what it needs in build-pictures/ and runs on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build-pictures
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=ON -DMORAVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target test_arenaview

mkdir -p doc
rm -f "$BUILD/screenshots/arena-viewer.png"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/tests/arena/viewer/test_arenaview" --gtest_filter='ArenaViewPictureTest.*'
cp "$BUILD/screenshots/arena-viewer.png" docs/arena-viewer.png
echo "pictures: docs/arena-viewer.png"
