#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (GUI tests on a virtual
# X display); then the threaded tests built with ThreadSanitizer, and every
# fuzz target for a short while.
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
if nm -C "$BUILD/moravel-batch" | grep -E '\b(Controller|EvoView|EvoSettingsDialog|GuiPrompt|GuiServices)::' | head -5 | grep .; then
  echo "test.sh: moravel-batch links code of the main window (symbols above)." >&2
  layering_failed=1
fi
if grep -rnE '#include "(gui|headless)/' app; then layering_failed=1; fi
if grep -rn '#include "headless/' gui; then layering_failed=1; fi
if grep -rn '#include "gui/' headless; then layering_failed=1; fi
# The embedded networks' board arithmetic and the vision filter are shared
# with the simulated arena: plain C++, no GUI library, nothing of the workbench.
for shared in nn/picspiking/board nn/picsigmoid/board utils/vision; do
  if grep -rn '#include' "$shared" | grep -vE "#include (<[a-z_]+>|\"$shared/)"; then layering_failed=1; fi
done
# The principal components likewise, with the random numbers (plain C++ too).
if grep -rn '#include' utils/pca utils/randomtools.* | grep -vE '#include (<[a-z_]+>|"utils/pca/|"utils/randomtools.h")'; then
  layering_failed=1
fi
# The arena library runs without a display: only its window (arena/viewer/,
# reached from the program's main.cpp) uses wxWidgets.
if grep -rn --include='*.cpp' --include='*.h' -E '#include <wx/' arena | grep -v '^arena/viewer/'; then
  layering_failed=1
fi
if grep -rln '#include "arena/viewer/' arena | grep -vE '^arena/(viewer/|main.cpp)'; then layering_failed=1; fi
if [ "$layering_failed" -ne 0 ]; then
  echo "test.sh: the application layering is broken (see above)." >&2
  exit 1
fi

# The threaded tests again, built with ThreadSanitizer (only they are
# built there). Reports from the GUI libraries' own threads are suppressed
# by library name in tests/support/tsan.supp; any other report fails the test.
TSAN_BUILD=build-tsan
cmake -S . -B "$TSAN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORAVEL_TSAN=ON -DMORAVEL_WERROR=ON \
  -DMORAVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$TSAN_BUILD" --target moravel_threaded_tests -j "$jobs"
bash scripts/fuzz.sh --build-only

# Three runs side by side, so that CI time stays low: the window's threaded
# tests under ThreadSanitizer (one at a time, on a display of their own);
# every fuzz target for 20 seconds, then the other threaded tests under
# ThreadSanitizer; and the whole suite with AddressSanitizer. The window's
# two slowest threaded suites (about 2.5 minutes more under ThreadSanitizer)
# are left to a run by hand: ctest --test-dir build-tsan -L threaded
tsan_env=(env "TSAN_OPTIONS=suppressions=$PWD/tests/support/tsan.supp halt_on_error=1 second_deadlock_stack=1")
"${tsan_env[@]}" xvfb-run -a -n 150 -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$TSAN_BUILD" -L "^threaded-gui$" -E "^(EvolutionGuiTest|EvoModelViewTest)\." \
  --output-on-failure --timeout 600 >"$TSAN_BUILD/gui.log" 2>&1 &
tsan_gui_pid=$!
{
  bash scripts/fuzz.sh 20 && "${tsan_env[@]}" ctest --test-dir "$TSAN_BUILD" -L "^threaded$" \
    --output-on-failure -j $(( (jobs + 2) / 3 )) --timeout 600
} >"$TSAN_BUILD/threaded.log" 2>&1 &
tsan_pid=$!

failed=0
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$jobs" --timeout 600 || failed=1

for part in gui threaded; do
  pid=$tsan_gui_pid
  [ "$part" = threaded ] && pid=$tsan_pid
  status=0
  wait "$pid" || status=$?
  echo
  echo "test.sh: --- ThreadSanitizer and fuzzing: $TSAN_BUILD/$part.log ---"
  cat "$TSAN_BUILD/$part.log"
  [ "$status" -eq 0 ] || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "test.sh: the suite, the ThreadSanitizer tests or the fuzz targets failed (see above)." >&2
fi
exit "$failed"
