#!/usr/bin/env bash
# Run a command with an X display: the caller's, or a private Xvfb started for
# it (1280 x 1024 x 24, so a 1024 x 768 window fits) and stopped afterwards.
set -euo pipefail
export GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}"
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$@"
