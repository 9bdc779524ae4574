#!/usr/bin/env bash
# make run: the sketch in the caller's display. Without one, a recording of it
# instead: six seconds off-screen (no X server) with the pointer on its loop,
# written as an animated GIF, a PNG of the last frame and the sketch's output.
set -euo pipefail
build="${1:-build}"
if [ -z "${DISPLAY:-}" ]; then
  echo "mousesketch: no display; recording six seconds of it instead" >&2
  exec "$build/mousesketch-record" --seconds 6 --out "$build/recordings"
fi
# Standard output is the sketch's own (ten lines per update): the hint goes to
# standard error, once, before the window opens.
echo "mousesketch: move the pointer into the window; Escape quits." >&2
exec "$build/mousesketch"
