#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again:
# it only asks apt for what is missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgles2-mesa-dev libegl1-mesa-dev
  libbullet-dev libopenal-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core fonts-bebas-neue
  libmpg123-dev libcurl4-openssl-dev libvorbis-dev zlib1g-dev python3-fonttools
  libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sox
  dpkg-dev appstream desktop-file-utils
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "setup: these packages are missing and I am not root (no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
