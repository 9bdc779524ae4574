#!/usr/bin/env bash
# Run the sketch: in the caller's display, or under Xvfb when there is none.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/with-display.sh" "$build/mousesketch"
