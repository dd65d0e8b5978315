#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the game and the tests need.
# Idempotent: packages already installed are left alone, and nothing is fetched
# when all are present. Runs apt-get as root, through sudo when not root.
set -euo pipefail

packages=(
  # build
  g++ make cmake pkg-config ninja-build lld ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  # window, input, sound output, GL through SDL2; headless GL on Mesa
  libsdl2-dev libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  xvfb xauth
  # tests: a small window manager under Xvfb, xprop to see it has taken the screen, and
  # xdotool to click as a touchpad's tap does
  evilwm x11-utils xdotool
  # fonts
  libfreetype-dev libfontconfig-dev fonts-ipafont-mincho fonts-ipafont-gothic
  # pictures, sound, movies
  libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libogg-dev libvorbis-dev libtheora-dev libmpg123-dev
  # movies other than Ogg Theora: demuxing, decoding, picture and sound conversion
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  # tests only: compressed WAVs and reference decodes (libsndfile), MP3 fixtures (LAME)
  libsndfile1-dev libmp3lame-dev
  # the fuzz build: clang with libFuzzer and the sanitizers' runtimes, and the symbolizer
  clang libclang-rt-14-dev llvm
  # benchmark-only: the software blitters the raster kernels are measured against
  libpixman-1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "These packages are missing and this user is not root (and has no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
