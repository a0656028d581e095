#!/usr/bin/env bash
# Installs what is needed, builds the game in release mode and starts it.
# Any arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLO_BUILD_TESTS=OFF -DLO_BUILD_BENCH=OFF >/dev/null
cmake --build build-release --target last-order
exec ./build-release/last-order "$@"
