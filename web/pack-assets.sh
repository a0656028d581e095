#!/usr/bin/env bash
# Copies the generated assets (sounds, sprites, textures) for the browser's
# data package, with every sound re-encoded as Ogg Vorbis: the page is
# downloaded, and uncompressed PCM is most of it. The files keep their asset
# names (the game's scenes name them), and the engine's decoder goes by the
# bytes, not the name. Usage: pack-assets.sh SOURCE DEST
set -euo pipefail
SRC=$1
DST=$2
command -v sox >/dev/null || { echo "pack-assets: sox is needed (scripts/setup.sh installs it)" >&2; exit 1; }
rm -rf "$DST.tmp"
mkdir -p "$DST.tmp"
cp -a "$SRC/." "$DST.tmp/"
find "$DST.tmp" -name '*.wav' -print0 | while IFS= read -r -d '' f; do
  sox "$f" -t ogg -C 4 "$f.ogg"
  mv "$f.ogg" "$f"
done
rm -rf "$DST"
mv "$DST.tmp" "$DST"
