#!/usr/bin/env bash
# The whole test suite: the plain build's (preset default), then the sanitizer
# build's (preset asan: ASan, its leak check and UBSan). Every test that needs
# X starts a private server of its own. Both suites always run; the last line
# is the verdict on both together, "N passed, M failed", and the status is 0
# only when nothing failed. Nothing may be skipped here either: the browser
# tests, which plain ctest skips without the web build's tools
# (tests/web.cmake), fail instead (MOUSESKETCH_REQUIRE_WEB=1), and any test
# ctest reports as skipped counts as failed.
#
# NOTE: ASAN_OPTIONS come from the asan test preset; fast_unwind_on_malloc=0
# deadlocks with llvmpipe's threads, so allocation stacks keep the fast unwinder.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
passed=0
failed=0
export MOUSESKETCH_REQUIRE_WEB=1

# Runs ctest with the given arguments, echoing its output; sets $total and
# $bad from its summary (a run with no summary counts as one failure), a
# skipped test counted as failed.
run_ctest() {
  local log
  log="$(mktemp)"
  ctest "$@" -j "$jobs" 2>&1 | tee "$log"
  local summary skipped
  summary="$(grep -Eo '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)"
  skipped="$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)"
  rm -f "$log"
  if [ -z "$summary" ]; then
    total=1 bad=1
  else
    bad="${summary%% *}"
    total="${summary##* }"
  fi
  if [ "$skipped" -gt 0 ]; then
    echo "test.sh: $skipped tests were skipped, which counts as failed here (scripts/deps.sh --tests --web installs what they need)"
    bad=$((bad + skipped))
  fi
}

# LeakSanitizer stops every thread of the process for its check at exit, and
# under load its tracer now and then crashes itself ("LeakSanitizer has
# encountered a fatal error"): a failure of the tool, not a finding. True when
# every failed test of the last run failed only that way.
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

run_ctest --preset default
passed=$((passed + total - bad))
failed=$((failed + bad))
plain="$((total - bad)) of $total"

run_ctest --preset asan
if [ "$bad" -gt 0 ] && only_tool_crashes build-asan; then
  echo "test.sh: rerunning the tests whose only failure was a crash of LeakSanitizer itself"
  all="$total"
  run_ctest --preset asan --rerun-failed
  total="$all"
fi
passed=$((passed + total - bad))
failed=$((failed + bad))

echo
echo "plain build: $plain passed; sanitizer build: $((total - bad)) of $total passed"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
