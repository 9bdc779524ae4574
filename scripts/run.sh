#!/usr/bin/env bash
# Run the sketch in the caller's display. Without one, run the headless demo
# instead: the sketch under Xvfb with a scripted pointer, saved as an animated
# GIF and a PNG of its last frame under the build folder.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/demo.sh" "$build"
fi
# Standard output is the sketch's own (ten lines per update): the hint goes to
# standard error, once, before the window opens.
echo "mousesketch: move the pointer into the window; Escape quits." >&2
exec "$build/mousesketch"
