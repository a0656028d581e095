#!/usr/bin/env bash
# The browser check: builds the web version (scripts/web.sh --build-only),
# serves it on a free port of 127.0.0.1, opens it in headless Chromium from
# Debian, waits for "game is ready", walks the player with synthetic touches
# and checks the screenshots (web/check.mjs). Results go to OUTDIR
# (build-web/check by default): ready.png, walked.png, figures.json, console.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-$PWD/build-web/check}

if ! command -v chromium >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q chromium
fi
bash scripts/web.sh --build-only >/dev/null

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory build-web >/dev/null 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$PORT/index.html')" 2>/dev/null && break
  sleep 0.1
done
node --no-warnings --experimental-websocket web/check.mjs "http://127.0.0.1:$PORT/index.html" "$OUT"
