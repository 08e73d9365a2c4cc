#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing Velmar needs.
# Installs only what is missing: apt-get update, then apt-get install, and only when needed.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # script grammars
  bison flex
  # compression and media formats
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libogg-dev libvorbis-dev libtheora-dev
  # window, input, GL, audio, fonts
  libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libopenal-dev libopenal1
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # headless display and test tools
  xvfb xauth xdotool xclip zip unzip netcat-openbsd lua5.4
  # the private network namespace of the LAN query test (tools/privateNet.sh)
  iproute2
  # the maker of the test images of profile bitmap arrays (tests/gui/data/pieces)
  imagemagick
  # the makers of the test and demo sounds (tests/audio/data, tests/game/data/sounds, the demo's
  # content): sox, oggenc and ffmpeg
  sox vorbis-tools ffmpeg
  # the UDP relay of the network tests and the peers of the script TCP and HTTP objects' tests
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
