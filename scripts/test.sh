#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the whole test suite through CTest, runs
# each fuzzing harness for a short while, then builds the game for the browser
# and checks it in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)
# -O1 and line tables, as the sanitizers' own guides advise: their reports need
# no more, and -O2 with full debug info takes about twice as long to build.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLO_SANITIZE=ON -DLO_BUILD_BENCH=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build build-test -j "$jobs"
built=$(date +%s)
# No sound card or display is needed: tests use OpenAL's null/loopback output
# and SDL's offscreen video driver.
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-test && ctest --output-on-failure -j "$jobs" --timeout 600)
tested=$(date +%s)

# Fuzzing: each libFuzzer harness runs briefly from its seed corpus, so a new
# crash on outside data fails here. LO_FUZZ_SECONDS sets how long each runs.
bash scripts/fuzz.sh "${LO_FUZZ_SECONDS:-60}"
fuzzed=$(date +%s)

# The browser build, opened in headless Chromium: it takes its generated
# assets from the test tree, and the check takes the test tree's game as the
# native reference, so nothing native is built twice.
LO_WEB_HOST_BUILD=build-test LO_WEB_JOBS="$jobs" bash scripts/web-check.sh
echo "test: build $((built - started)) s, tests $((tested - built)) s, fuzzing $((fuzzed - tested)) s," \
  "browser build and check $(( $(date +%s) - fuzzed )) s"
