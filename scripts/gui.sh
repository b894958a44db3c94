#!/usr/bin/env bash
# Installs what is needed, builds Moravel and opens its main window (on a
# virtual display when there is no real one).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORAVEL_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target moravel moravel-batch moravel-arena

if [ -n "${DISPLAY:-}" ]; then
  exec "$BUILD/moravel"
else
  echo "No display: starting Moravel on a virtual X display."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/moravel"
fi
