#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need (as root; only what is missing).
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config git
  libsdl2-dev libfreetype-dev libfontconfig-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
  clang libclang-rt-14-dev
  # OpenGL through Mesa, also without a display (offscreen) or in a virtual one (xvfb-run)
  libgl1-mesa-dri libegl1 libegl-mesa0 libgles2 xvfb xauth libxtst6
  # a free heavy sans-serif for the menus' text
  fonts-lato fontconfig
  # peers and generators used by the demo disc and the tests
  xorriso ffmpeg imagemagick espeak-ng python3
  # the desktop's validators of the installed menu entry and AppStream record
  desktop-file-utils appstream
  # a window manager and a window remote control, for the tests of minimising the window
  openbox xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
