#!/usr/bin/env bash
# Install the Debian packages the build and the run need, and with --tests
# those the tests need too, when any is missing. As root through apt-get,
# otherwise through sudo.
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libglut-dev libglu1-mesa-dev libgl1-mesa-dri
          libpoco-dev libfreeimage-dev libpng-dev libgtest-dev libx11-dev libxtst-dev xvfb)
# The recorder's --mp4, and its test.
[ "${1:-}" = "--tests" ] && packages+=(ffmpeg)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "deps: not a Debian or Ubuntu system; install by hand: a C++17 compiler, CMake >= 3.20," \
       "Ninja, freeglut, GLU, Mesa, Poco Foundation, FreeImage, libpng, GoogleTest, libX11, libXtst, Xvfb" \
       "(and ffmpeg for the recorder's --mp4)" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
