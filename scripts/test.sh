#!/usr/bin/env bash
# The whole test suite under a display: on the plain build, then, when a
# second build directory is given, on the sanitizer build (ASan, its leak check
# and UBSan). Each suite includes the soak of the real binary.
set -euo pipefail
build="${1:-build}"
asan_build="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
supp="$(cd "$here/../tests/sanitizer" && pwd)/lsan.supp"

suite() {
  "$here/with-display.sh" ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$(nproc)"
}

suite "$build"
[ -n "$asan_build" ] || exit 0

# Every finding ends its process with a failure. Suppressions name third-party
# libraries only (lsan.supp). NOTE: fast_unwind_on_malloc=0 deadlocks with
# llvmpipe's threads, so allocation stacks keep the fast unwinder.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
suite "$asan_build"
