#!/usr/bin/env bash
# Instructions per steady headless frame of the main scene, counted by
# callgrind: a figure that does not move with the load of a shared machine.
# Runs the game headless for 300 and for 900 frames (seed 7, nobody touching
# the screen) and divides the difference by 600, so start-up and loading drop
# out. The main thread's count is the frame's figure; the music decoder's
# worker is counted apart (threads get fair turns, as on a phone's cores).
#   bench/frame_instructions.sh [BUILD_DIR, default build-rel]
# Needs valgrind. Use a Release build without sanitizers.
set -euo pipefail

build="${1:-build-rel}"
game="$build/last-order"
[ -x "$game" ] || { echo "no $game: build the last-order target first" >&2; exit 1; }
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints the main thread's count and the other threads' (only the decoding
# worker's loop is counted there).
count() {
  local frames=$1
  valgrind --tool=callgrind --fair-sched=yes --separate-threads=yes --callgrind-out-file="$work/cg.$frames" \
    --toggle-collect='engine::Engine::Frame(float)' --toggle-collect='engine::AudioStream::Run()' \
    "$game" --headless --frames "$frames" --seed 7 --data-dir "$work/data.$frames" >"$work/log.$frames" 2>&1
  local main=0 others=0 f n
  for f in "$work"/cg."$frames"-*; do
    n=$(callgrind_annotate "$f" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); if ($1 ~ /^[0-9]+$/) print $1 }')
    n=${n:-0}
    if [ "$f" = "$work/cg.$frames-01" ]; then main=$n; else others=$((others + n)); fi
  done
  echo "$main $others"
}

read -r short shortWorker < <(count 300)
read -r long longWorker < <(count 900)
echo "instructions per main-scene frame: $(((long - short) / 600))"
echo "music decoding worker, per frame: $(((longWorker - shortWorker) / 600))"
