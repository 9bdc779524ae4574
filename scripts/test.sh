#!/usr/bin/env bash
# The whole test suite, on the given build directory, under a display.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
"$here/with-display.sh" ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
