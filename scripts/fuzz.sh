#!/usr/bin/env bash
# Builds the libFuzzer harnesses under fuzz/ with clang (in build-fuzz/) and
# runs each one from its seed corpus for the given number of seconds (default
# 60). New inputs found on the way go to build-fuzz/corpus/<harness>/, so a
# longer run goes on from where the last one stopped; a crash leaves its input
# in build-fuzz/ as crash-<hash> and fails the script.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     e.g. scripts/fuzz.sh 3600 preferences
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
jobs="${LO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# -O1 with line tables: quick to build, fast enough to fuzz, stack traces with lines.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DLO_FUZZ=ON -DLO_BUILD_TESTS=OFF -DLO_BUILD_BENCH=OFF >/dev/null
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(preferences scene_loader localization input_recording)
fi
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Leak checking stays with the test suite: here it would slow every input.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The harnesses are single-threaded: up to one per core runs at a time, each
# for the full time given.
run_one() {
  local h=$1 start status=0
  mkdir -p "build-fuzz/corpus/$h"
  start=$(date +%s)
  (cd build-fuzz && "./fuzz_$h" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1 "corpus/$h" "../fuzz/corpus/$h" 2>"fuzz_$h.log") || status=$?
  echo "$status $(( $(date +%s) - start ))" > "build-fuzz/fuzz_$h.result"
}
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $h for ${seconds}s"
  rm -f "build-fuzz/fuzz_$h.result"
  run_one "$h" &
done
wait
failed=0
for h in "${harnesses[@]}"; do
  read -r status took < "build-fuzz/fuzz_$h.result" || { status=1; took=?; }
  if [ "$status" != 0 ]; then
    tail -n 60 "build-fuzz/fuzz_$h.log" >&2
    echo "fuzz: $h found a crash (input in build-fuzz/, log in build-fuzz/fuzz_$h.log)" >&2
    failed=1
    continue
  fi
  echo "fuzz: $h: $(grep -E "^stat::number_of_executed_units|^stat::new_units_added" "build-fuzz/fuzz_$h.log" | tr '\n' ' ')(${took}s)"
done
exit $failed
