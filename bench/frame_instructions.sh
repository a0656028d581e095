#!/usr/bin/env bash
# Instructions per steady headless frame of the main scene, counted by
# callgrind: a figure that does not move with the load of a shared machine.
# Runs the game headless for 300 and for 900 frames (seed 7, nobody touching
# the screen) and divides the difference by 600, so start-up and loading drop
# out.
#   bench/frame_instructions.sh [BUILD_DIR, default build-rel]
# Needs valgrind. Use a Release build without sanitizers.
set -euo pipefail

build="${1:-build-rel}"
game="$build/last-order"
[ -x "$game" ] || { echo "no $game: build the last-order target first" >&2; exit 1; }
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

count() {
  local frames=$1
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.$frames" \
    --toggle-collect='engine::Engine::Frame(float)' \
    "$game" --headless --frames "$frames" --seed 7 --data-dir "$work/data.$frames" >"$work/log.$frames" 2>&1
  callgrind_annotate "$work/cg.$frames" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

short=$(count 300)
long=$(count 900)
echo "instructions per main-scene frame: $(((long - short) / 600))"
