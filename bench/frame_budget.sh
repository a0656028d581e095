#!/usr/bin/env bash
# Every figure of the frame budget in one run, each next to its reference
# measured in the same run (absolute times on a shared machine are noise; the
# ratios are what counts):
#   windowed frame, worst / median, first main-scene frames, allocations a
#   frame, peak memory       bench_windowed_frame under Xvfb, against a bare
#                            SDL2 + GL ES program that only clears and swaps
#                            (and the engine alone, without content, to split
#                            the peak into the libraries' part and the game's)
#   headless frame           BM_MainSceneFrame against BM_BareEngineFrame
#   installed size           stripped binary + assets + generated assets
#   memory over a long run   only with LONG_SECONDS set (e.g. 1800)
#
#   bench/frame_budget.sh [BUILD_DIR, default build-rel]
# Environment: ROUNDS (default 3), LONG_SECONDS (default 0: no long run).
# Use a Release build without sanitizers, with the benchmarks built.
set -euo pipefail

build="${1:-build-rel}"
rounds="${ROUNDS:-3}"
long="${LONG_SECONDS:-0}"
src="$(cd "$(dirname "$0")/.." && pwd)"
for b in bench_windowed_frame bench_main_scene last-order; do
  [ -x "$build/$b" ] || { echo "no $build/$b: build it first (cmake --build $build)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed for the windowed figures" >&2; exit 1; }
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== windowed (1280x720, Xvfb; $rounds rounds, bare and game in turns)"
xvfb-run -a -s "-screen 0 1280x720x24" "$build/bench_windowed_frame" --rounds "$rounds" --long-seconds "$long" \
  | tee "$work/windowed.txt"

echo
echo "== headless frame of the main scene (processor time)"
SDL_VIDEODRIVER=offscreen "$build/bench_main_scene" --benchmark_filter='BM_MainSceneFrame|BM_BareEngineFrame' \
  --benchmark_color=false 2>/dev/null | grep -o "main-scene frame.*" || { echo "headless frame: no result"; exit 1; }
echo "(target: at most 15 us of processor time)"

echo
echo "== installed size (stripped binary + assets + generated assets)"
bash "$src/scripts/size.sh" "$build" || echo "(over the 10 MB budget)"

echo
echo "== summary (target in brackets)"
# The value of the figure named exactly k (a name may begin another's).
w() { awk -v k="$1" '{ v = $NF; name = $0; sub(/[ \t]+[^ \t]+$/, "", name); if (name == k) print v }' "$work/windowed.txt"; }
printf "%-44s %10s  (%s)\n" "windowed frame, game / bare" "$(w 'frame game/bare')" "<= 3"
printf "%-44s %10s  (%s)\n" "worst / median frame, steady play" "$(w 'worst/median (steady)')" "<= 1.5"
printf "%-44s %10s  (%s)\n" "  the bare program's own, same rounds" "$(w 'worst/median (steady), bare')" "reference"
printf "%-44s %10s  (%s)\n" "first main-scene frames, worst / median" "$(w 'first main frames worst/median')" "<= 2"
printf "%-44s %10s  (%s)\n" "allocations a windowed frame" "$(w 'allocations per frame')" "0"
printf "%-44s %10s  (%s)\n" "peak memory over the bare program (MB)" "$(w 'peak memory game-bare (MB)')" "<= 40"
printf "%-44s %10s  (%s)\n" "  the engine alone, no content, over bare" "$(w 'peak memory engine alone-bare (MB)')" "reference"
printf "%-44s %10s  (%s)\n" "    its library pages (driver's compiler)" "$(w 'resident library pages engine alone-bare (MB)')" "reference"
printf "%-44s %10s  (%s)\n" "  the game over the engine alone" "$(w 'peak memory game-engine alone (MB)')" "reference"
if [ "$long" != "0" ]; then
  printf "%-44s %10s  (%s)\n" "growth after the first minute (MB)" "$(w 'growth after first minute (MB)')" "flat"
fi
