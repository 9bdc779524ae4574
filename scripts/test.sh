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
# LeakSanitizer stops every thread of the process for its check at exit, and
# under load its tracer now and then crashes itself ("LeakSanitizer has
# encountered a fatal error"): a failure of the tool, not a finding. Tests
# that failed only that way run once more; any other failure stands.
only_tool_crashes() {
  local tmp="$1/Testing/Temporary" name
  [ -s "$tmp/LastTestsFailed.log" ] || return 1
  while IFS=: read -r _ name; do
    awk -v name="$name" '
      /^[0-9]+\/[0-9]+ Test: / { on = (substr($0, index($0, "Test: ") + 6) == name) }
      on && /<end of output>/ { on = 0 }
      on' "$tmp/LastTest.log" > "$tmp/failed-output.txt"
    grep -q "LeakSanitizer has encountered a fatal error" "$tmp/failed-output.txt" || return 1
    ! grep -qE '\[  FAILED  \]|ERROR: [A-Za-z]+Sanitizer|runtime error' "$tmp/failed-output.txt" || return 1
  done < "$tmp/LastTestsFailed.log"
}

if ! suite "$asan_build"; then
  only_tool_crashes "$asan_build" || exit 1
  echo "test.sh: rerunning the tests whose only failure was a crash of LeakSanitizer itself"
  "$here/with-display.sh" ctest --test-dir "$asan_build" --output-on-failure --rerun-failed
fi
