#!/usr/bin/env bash
# Installs the Debian packages the build, the data builder and the tests need.
# Runs apt-get only when something is missing, so a prepared machine starts at once.
# --fuzz adds clang and its fuzzer runtime (which clang only recommends).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  liballegro4-dev liballeggl4-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libxmp-dev libfreetype-dev fonts-dejavu-core zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: not root; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
