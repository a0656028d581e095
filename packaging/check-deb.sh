#!/usr/bin/env bash
# check-deb.sh BUILD_DIR APP_ID: builds the .deb from the build tree with
# cpack, unpacks it into a temporary folder (dpkg-deb -x, no root needed),
# checks that the program, its data, the desktop entry, the icon and the
# metainfo are where a desktop expects them, and runs the unpacked program
# headless for a few frames: it must start from its own data.
set -euo pipefail
build=$1
app_id=$2
if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "SKIPPED: dpkg-deb is not installed (apt-get install dpkg), so the package cannot be unpacked"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lo-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
debs=("$work"/pkg/*.deb)
[ -f "${debs[0]}" ] || fail "cpack wrote no .deb (see above)"
deb=${debs[0]}
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libopenal libbullet; do
  [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/last-order usr/share/last-order/scenes/loader.json usr/share/last-order/scenes/main.json \
         usr/share/last-order/fonts/DejaVuSans.ttf usr/share/last-order/lang/lang.csv \
         usr/share/applications/$app_id.desktop usr/share/icons/hicolor/256x256/apps/last-order.png \
         usr/share/metainfo/$app_id.metainfo.xml; do
  [ -e "$root/$f" ] || fail "the package lacks $f"
done
# Sounds and sprites made at build time go along with the source assets.
ls "$root"/usr/share/last-order/sprites/*.png >/dev/null 2>&1 || fail "the package has no generated sprites"
ls "$root"/usr/share/last-order/audio/clips/* >/dev/null 2>&1 || fail "the package has no generated sounds"
[ ! -e "$root/usr/share/last-order/sprites/.generated" ] || fail "the build's stamp files were packaged"

if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream metainfo does not validate"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the desktop entry does not validate"
fi

export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
mkdir -p "$work/data"
"$root/usr/bin/last-order" --headless --frames 180 --seed 1 --data-dir "$work/data" >"$work/run.log" 2>&1 ||
  { cat "$work/run.log"; fail "the unpacked program did not run to its last frame"; }
grep -q "game data from $root/usr/share/last-order" "$work/run.log" ||
  { cat "$work/run.log"; fail "the unpacked program did not take its data from the unpacked tree"; }
echo "the unpacked program started from $root/usr/share/last-order"
