#!/usr/bin/env bash
# Rebuilds every model under assets/models from the scripts beside this file.
# Needs Blender (Debian: blender python3-numpy); the game, its tests and CI
# use the committed .glb files and never run this.
#   tools/models/build_all.sh            rebuild all models
#   tools/models/build_all.sh --previews also render each to build/model-previews/
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/assets/models"
previews=0
[ "${1:-}" = "--previews" ] && previews=1
command -v blender >/dev/null || { echo "build_all: blender is not installed (apt-get install blender python3-numpy)" >&2; exit 1; }

models=(visitor_worker visitor_student visitor_pensioner visitor_clerk screamer underground_creature door_creature props)
tex="$(mktemp -d)"
trap 'rm -rf "$tex"' EXIT
mkdir -p "$out"
for m in "${models[@]}"; do
  # One model per Blender run, so no state leaks from one to the next; one
  # thread, because Blender sums vertex normals across threads in any order
  # and the last bits of a normal would change from run to run.
  log="$tex/$m.log"
  if ! blender -b --factory-startup -noaudio -t 1 -P "$here/make_model.py" -- "$m" "$out/$m.glb" "$tex/$m" >"$log" 2>&1 \
      || grep -q "Traceback" "$log"; then
    cat "$log" >&2
    echo "build_all: $m failed" >&2
    exit 1
  fi
  echo "$m.glb $(stat -c %s "$out/$m.glb") bytes"
done

if [ "$previews" = 1 ]; then
  pv="$root/build/model-previews"
  mkdir -p "$pv"
  render() {  # model clip frame mesh suffix [close]
    blender -b --factory-startup -noaudio -P "$here/render_preview.py" -- "$out/$1.glb" "$pv/$1$5.png" "$2" "$3" "$4" "${6:-}" \
      >"$tex/preview.log" 2>&1 || { cat "$tex/preview.log" >&2; exit 1; }
  }
  for v in visitor_worker visitor_student visitor_pensioner visitor_clerk; do
    render "$v" Idle 30 Human ""
    render "$v" Idle 30 Human _face close
    render "$v" Walk 8 Monster _monster
    render "$v" Idle 30 Monster _monster_face close
  done
  render screamer Idle 0 "" ""
  render screamer Scream 12 "" _face close
  for s in 0 1 2 3 4 5; do render underground_creature "Pose$s" 0 "" "_pose$s"; done
  render door_creature Knock 8 "" ""
  render door_creature Idle 0 "" _face close
  echo "previews in $pv"
fi
