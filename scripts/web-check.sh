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
SEED=7
node --no-warnings --experimental-websocket web/check.mjs "http://127.0.0.1:$PORT/index.html?seed=$SEED" "$OUT"

# The same moment in the native build (same seed, same size, software GL):
# the browser's picture of the main scene must match it, and its timings are
# the reference for the browser's. The native tree is the one web.sh took the
# generators from.
HOST=${LO_WEB_HOST_BUILD:-build-web-host}
cmake --build "$HOST" -j "${LO_WEB_JOBS:-3}" --target last-order >/dev/null
python3 - "$OUT" "$SEED" "$HOST" <<'PY'
import gzip, json, os, re, subprocess, sys, tempfile, time
out, seed, host = sys.argv[1], sys.argv[2], sys.argv[3]
# A sanitizer build (CI's test tree) would report the GL driver's own leaks at exit.
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0")
cache = open(f"{host}/CMakeCache.txt").read()
build_type = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", cache, re.M)
sanitized = re.search(r"^LO_SANITIZE:\w+=(ON|1|TRUE)$", cache, re.M)
with tempfile.TemporaryDirectory() as data:
    started, ready = time.monotonic(), None
    p = subprocess.Popen([f"{host}/last-order", "--seed", seed, "--width", "960", "--height", "540",
                          "--data-dir", data, "--record", f"{out}/native-input.jsonl",
                          "--screenshot", f"{out}/native.png", "--screenshot-after", "2"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    for line in p.stdout:
        if ready is None and "game is ready" in line:
            ready = time.monotonic() - started
    if p.wait() != 0 or ready is None:
        sys.exit("web-check: the native run failed or never became ready")
dts = [json.loads(l)["dt"] for l in open(f"{out}/native-input.jsonl").readlines()[1:]]
# The last 2 s of game time are the main scene after "game is ready".
tail, acc = [], 0.0
for d in reversed(dts):
    if acc >= 2.0:
        break
    acc += d
    tail.append(d)
tail.sort()
fig = json.load(open(f"{out}/figures.json"))
fig["native"] = {"build": (build_type.group(1) if build_type else "?") + (" with sanitizers" if sanitized else ""),
                 "msToReady": round(ready * 1000),
                 "frameMsMedian": round(tail[len(tail) // 2] * 1000, 2),
                 "frameMsP90": round(tail[int(len(tail) * 0.9)] * 1000, 2)}
# What a server sends with gzip: the page, the glue, the module and the data.
sizes = {f: len(gzip.compress(open(f"build-web/{f}", "rb").read(), 9))
         for f in ("index.html", "last-order.js", "last-order.wasm", "last-order.data")}
fig["downloadBytesGzip"] = dict(sizes, total=sum(sizes.values()))
json.dump(fig, open(f"{out}/figures.json", "w"), indent=2)
PY
# Same seed, but the browser advances game time in its own steps, so a light
# on a random timer may be out in one picture and not the other (about 2.5 of
# 255 on the mean). The loading view against the main scene is about 8.
DIFF=$(node web/compare-png.mjs "$OUT/ready.png" "$OUT/native.png" 4.0) || {
  echo "web-check: the browser's main scene differs from the native one (mean difference ${DIFF:-?} of 255)" >&2
  exit 1
}
echo "web-check: the browser's main scene matches the native one (mean difference $DIFF of 255)"
cat "$OUT/figures.json"
echo
