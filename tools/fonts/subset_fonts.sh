#!/usr/bin/env bash
# Cuts the game's two DejaVu faces and its display face (Bebas Neue Bold, for
# titles and the HUD) down to the code points the interface packs
# into its glyph atlas (GlyphAtlas::Ranges: Latin with Latin-1 and Extended-A
# for English, Spanish, German and Turkish, Cyrillic for Russian, general
# punctuation, currency signs, the replacement mark) and writes them to
# assets/fonts/, where they are committed. Hinting goes too: the atlas
# rasterises outlines without it. Kerning stays.
#
# Run again after widening GlyphAtlas::Ranges:
#   tools/fonts/subset_fonts.sh [DIR of the full DejaVu fonts, default Debian's fonts-dejavu-core]
# Needs fontTools (Debian: python3-fonttools) and fonts-bebas-neue.
set -euo pipefail

src="${1:-/usr/share/fonts/truetype/dejavu}"
display="/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"
root="$(cd "$(dirname "$0")/../.." && pwd)"
# The system interpreter, where Debian installs fontTools.
python="${PYTHON:-/usr/bin/python3}"
unicodes="U+0020-007E,U+00A0-00FF,U+0100-017F,U+0400-045F,U+2000-206F,U+20A0-20BF,U+FFFD"

for face in DejaVuSans DejaVuSans-Bold; do
  "$python" -m fontTools.subset "$src/$face.ttf" --unicodes="$unicodes" --no-hinting --output-file="$root/assets/fonts/$face.ttf"
  echo "assets/fonts/$face.ttf: $(stat -c %s "$root/assets/fonts/$face.ttf") bytes"
done

"$python" -m fontTools.subset "$display" --unicodes="$unicodes" --no-hinting --desubroutinize \
  --output-file="$root/assets/fonts/BebasNeue-Bold.otf"
echo "assets/fonts/BebasNeue-Bold.otf: $(stat -c %s "$root/assets/fonts/BebasNeue-Bold.otf") bytes"
