#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (GUI tests on a virtual
# X display).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build-test
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORAVEL_SANITIZE=ON -DMORAVEL_WERROR=ON
cmake --build "$BUILD" -j "$jobs"

# The layering of the application: app/ shows no window, moravel-batch
# carries none of the window's code, and gui/ and headless/ never include
# each other.
layering_failed=0
if nm -C "$BUILD/moravel-batch" | grep -E '(Controller|EvoView|EvoSettingsDialog|GuiPrompt|GuiServices)::' | head -5 | grep .; then
  echo "test.sh: moravel-batch links code of the main window (symbols above)." >&2
  layering_failed=1
fi
if grep -rnE '#include "(gui|headless)/' app; then layering_failed=1; fi
if grep -rn '#include "headless/' gui; then layering_failed=1; fi
if grep -rn '#include "gui/' headless; then layering_failed=1; fi
# The embedded network's board arithmetic and the vision filter are shared
# with the simulated arena: plain C++, no GUI library, nothing of the workbench.
for shared in nn/picspiking/board utils/vision; do
  if grep -rn '#include' "$shared" | grep -vE "#include (<[a-z_]+>|\"$shared/)"; then layering_failed=1; fi
done
# The principal components likewise, with the random numbers (plain C++ too).
if grep -rn '#include' utils/pca utils/randomtools.* | grep -vE '#include (<[a-z_]+>|"utils/pca/|"utils/randomtools.h")'; then
  layering_failed=1
fi
if [ "$layering_failed" -ne 0 ]; then
  echo "test.sh: the application layering is broken (see above)." >&2
  exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$jobs" --timeout 600
