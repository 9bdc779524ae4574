#!/usr/bin/env bash
# The sketch without a screen: run it for a few seconds on a private Xvfb with
# the pointer looping around its window, capture its window every 100 ms, end
# it with Escape, and leave BUILD/demo/mousesketch.gif (half size) and
# BUILD/demo/last-frame.png (full size).
# Usage: scripts/demo.sh [BUILD] [SECONDS]
set -euo pipefail
build="${1:-build}"
seconds="${2:-6}"
out="$build/demo"
tool="$build/recorder/mousesketch_demo"
if [ ! -x "$tool" ]; then
  echo "demo: $tool is missing; build it: cmake --build --preset default --target mousesketch_demo" >&2
  exit 1
fi

rm -rf "$out/frames"
mkdir -p "$out/frames"
GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}" "$tool" --own-server "$out/frames" "$seconds"

frames=("$out"/frames/frame-*.ppm)
convert -delay 10 -loop 0 "${frames[@]}" -resize 50% -layers Optimize "$out/mousesketch.gif"
convert "${frames[-1]}" "$out/last-frame.png"
rm -rf "$out/frames"
echo "demo: animated GIF ($(( ${#frames[@]} )) frames, 100 ms apart): $out/mousesketch.gif"
echo "demo: last frame: $out/last-frame.png"
