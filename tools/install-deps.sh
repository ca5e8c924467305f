#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again; needs root (or sudo) and works without a terminal.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  # engine and libraries the game calls
  libogre-1.12-dev ogre-1.12-tools libois-dev libopenal-dev libvorbis-dev
  liblua5.2-dev lua5.2 libluabind-dev libboost-dev libtinyxml-dev libfreetype-dev
  zlib1g-dev
  # the sample-data generator encodes the whole maps' JPEG tiles
  libjpeg-dev
  # platform stand-ins
  libx11-dev libxrandr-dev libzip-dev libtheora-dev libogg-dev
  # tests and benchmarks (tools/bench.sh prints its table with python3)
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  xvfb xauth libgl1-mesa-dri x11-utils xdotool fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
