#!/usr/bin/env bash
# What the installed game weighs: the executable (stripped, as a package ships
# it), the assets and the assets generated at build time, against the 10 MB
# budget. Lists the biggest parts.
#   scripts/size.sh [BUILD_DIR, default build-release]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
[ -x "$build/last-order" ] || { echo "size: no $build/last-order (build it first, e.g. scripts/play.sh --version)" >&2; exit 1; }
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
strip -o "$tmp" "$build/last-order"
exe=$(stat -c %s "$tmp")
assets=$(du -sb assets | cut -f1)
generated=$(du -sb "$build/generated-assets" | cut -f1)
total=$((exe + assets + generated))
# Decimal megabytes (10 MB = 10,000,000 bytes), the stricter reading of the budget.
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
echo "executable (stripped)  $(mb "$exe")"
echo "assets/                $(mb "$assets")"
echo "generated assets       $(mb "$generated")"
echo "in all                 $(mb "$total") of 10 MB"
echo
echo "biggest files:"
find assets "$build/generated-assets" -type f -printf '%s\t%p\n' | sort -rn | head -12 |
  awk -F'\t' '{ printf "  %8.0f kB  %s\n", $1 / 1000, $2 }'
echo "by folder:"
for d in assets/* "$build"/generated-assets/*; do
  [ -d "$d" ] && printf '  %8.0f kB  %s\n' "$(( $(du -sb "$d" | cut -f1) / 1000 ))" "$d"
done | sort -rn
[ "$total" -le 10000000 ]
