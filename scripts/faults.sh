#!/usr/bin/env bash
# Deliberate-fault check of the test suite. Each fault of
# tests/faults/faults.cmake is applied alone to a scratch copy of the working
# tree, the plain preset is rebuilt and the tests are run. A fault is CAUGHT
# when some test fails, MISSED when none does, NO-BUILD when the build fails
# (not counted as caught).
#
#   scripts/faults.sh [--with-soak] [--set shell|drawing|sketch] [--only NAME...] [--logs DIR]
#
#   --with-soak  also run the soak (60 s per fault)
#   --set        only the faults of one set
#   --only       only the named faults
#   --logs DIR   keep each run's build and test output as DIR/<fault>.log
#
# The scratch copy holds the working tree's tracked and untracked (not
# ignored) files as they are now, committed or not; the real tree is only
# read. One scratch tree and one build directory serve every fault: the
# faulty file is restored after each run, so rebuilds stay incremental. The
# consumer tests (consumer_*, Builds/ConsumerTest.*, ConsumerRecorder.*) never
# run: they rebuild whole projects to test packaging, not behaviour. Nor do
# the browser tests (web_pages, Web*): their pages would be the web tree's,
# which the scratch copy would build from the real tree's Debian sources
# (.cache/ is not copied; the native build reads freeglut's from there).
set -uo pipefail

usage() { sed -n '8,13p' "$0" | sed 's/^# \{0,1\}//'; }

# --- Arguments ---
with_soak=0
only_set=""
only_names=()
logs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --with-soak) with_soak=1; shift ;;
    --set) [ $# -ge 2 ] || { usage >&2; exit 2; }; only_set="$2"; shift 2 ;;
    --only)
      shift
      while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do only_names+=("$1"); shift; done ;;
    --logs) [ $# -ge 2 ] || { usage >&2; exit 2; }; logs="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "faults.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
case "$only_set" in
  "" | shell | drawing | sketch) ;;
  *) echo "faults.sh: --set takes shell, drawing or sketch, not '$only_set'" >&2; exit 2 ;;
esac
if [ -n "$logs" ]; then
  mkdir -p "$logs" && logs="$(cd "$logs" && pwd)" || exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
web='web_pages|Web[A-Za-z]*\..*|WebTree/.*'
skipped="consumer_.*|Builds/ConsumerTest\\..*|ConsumerRecorder\\..*|$web"
[ "$with_soak" = 1 ] || skipped="soak|$skipped"
# The browser tests run again under SwiftShader with a "swiftshader:" prefix.
exclude="^(swiftshader:)?($skipped)\$"

# --- Scratch tree and clean-up ---
scratch="$(mktemp -d "${TMPDIR:-/tmp}/mousesketch-faults.XXXXXX")" || exit 1
src="$scratch/tree"          # the copy that is built and tested
pristine="$scratch/pristine"  # its product code as copied, to restore from
child=""                      # process group of the running build or test step

# Ends the running step and everything in its process group: TERM, up to
# 5 s to finish, then KILL.
stop_child() {
  [ -n "$child" ] || return 0
  kill -TERM -- "-$child" 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 -- "-$child" 2>/dev/null || break
    sleep 0.5
  done
  kill -KILL -- "-$child" 2>/dev/null
  wait "$child" 2>/dev/null
  child=""
}

cleanup() {
  stop_child
  cd / && rm -rf "$scratch"
}
trap cleanup EXIT
trap 'echo "faults.sh: interrupted" >&2; exit 130' INT TERM HUP

# Runs a command in a process group of its own, output to log, so that an
# interrupt ends it with all it started (compilers, tests, X servers).
step() {
  local log="$1" rc
  shift
  setsid "$@" >>"$log" 2>&1 &
  child=$!
  wait "$child"
  rc=$?
  child=""
  return "$rc"
}

# Sets $failed (count) and $first (name) from ctest's record of the last run.
read_failures() {
  local record="$src/build/Testing/Temporary/LastTestsFailed.log"
  failed=0
  first=""
  [ -s "$record" ] || return 0
  failed="$(grep -c . "$record")"
  first="$(head -n 1 "$record" | cut -d: -f2-)"
}

# Rebuilds and tests the scratch tree, output to log; sets $result to build,
# pass or fail, and $failed and $first.
build_and_test() {
  local log="$1"
  : >"$log"
  failed=0
  first=""
  if ! step "$log" cmake --build --preset default; then
    result=build
    return
  fi
  rm -f "$src/build/Testing/Temporary/LastTestsFailed.log"
  if step "$log" ctest --preset default -j "$jobs" -E "$exclude"; then
    result=pass
  else
    read_failures
    result=fail
    # A run that failed with no failed test (no tests found, a crash of ctest)
    # still counts as a failure of the suite.
    [ "$failed" -gt 0 ] || { failed=1; first="(ctest itself failed)"; }
  fi
}

keep_log() {
  [ -z "$logs" ] || cp "$1" "$logs/$2.log"
}

mkdir -p "$src" "$pristine"
git -C "$root" ls-files -z --cached --others --exclude-standard |
  tar -C "$root" --null --ignore-failed-read -T - -cf - | tar -C "$src" -xf - || exit 1
cp -a "$src/framework" "$src/src" "$pristine/" || exit 1
cd "$src" || exit 1  # the presets are found from the current directory

apply="$src/tests/faults/apply.cmake"
if ! cmake -DSOURCE="$src" -DMODE=check -P "$apply"; then
  echo "faults.sh: the fault list does not match the tree" >&2
  exit 1
fi

# --- Selection ---
selected=()  # "set name" lines, in list order
while read -r set name; do
  [ -z "$only_set" ] || [ "$set" = "$only_set" ] || continue
  if [ "${#only_names[@]}" -gt 0 ]; then
    wanted=0
    for n in "${only_names[@]}"; do [ "$n" = "$name" ] && wanted=1; done
    [ "$wanted" = 1 ] || continue
  fi
  selected+=("$set $name")
done < <(cmake -DSOURCE="$src" -DMODE=list -P "$apply")
for n in "${only_names[@]}"; do
  printf '%s\n' "${selected[@]}" | grep -qx "[a-z]* $n" ||
    { echo "faults.sh: no fault named '$n' (in the selected set)" >&2; exit 2; }
done
if [ "${#selected[@]}" -eq 0 ]; then
  echo "faults.sh: no fault selected" >&2
  exit 2
fi

# --- Baseline: the unmodified copy must build and pass ---
# The native build compiles freeglut's font data from the Debian source in
# the real tree's cache (read there, not copied).
export MOUSESKETCH_WEB_CACHE="${MOUSESKETCH_WEB_CACHE:-$root/.cache/web}"
log="$scratch/baseline.log"
echo "faults.sh: ${#selected[@]} faults; building and testing the unmodified copy in $src"
: >"$log"
if ! step "$log" cmake --preset default; then
  keep_log "$log" baseline
  echo "faults.sh: the unmodified copy does not configure; see its log" >&2
  exit 1
fi
build_and_test "$scratch/baseline-run.log"
cat "$scratch/baseline-run.log" >>"$log"
keep_log "$log" baseline
if [ "$result" != pass ]; then
  echo "faults.sh: the unmodified copy does not pass ($result: $failed failed, first $first); faults would prove nothing" >&2
  exit 1
fi

# --- Faults ---
declare -A total caught missed nobuild
for set in shell drawing sketch; do total[$set]=0 caught[$set]=0 missed[$set]=0 nobuild[$set]=0; done
missed_names=()
nobuild_names=()

for entry in "${selected[@]}"; do
  set="${entry%% *}"
  name="${entry#* }"
  log="$scratch/$name.log"
  file="$(cmake -DSOURCE="$src" -DMODE=apply -DNAME="$name" -P "$apply")" || exit 1
  build_and_test "$log"
  cp "$pristine/$file" "$src/$file" || exit 1  # a new mtime: the next build recompiles it
  keep_log "$log" "$name"

  total[$set]=$((total[$set] + 1))
  case "$result" in
    fail)
      caught[$set]=$((caught[$set] + 1))
      [ "$failed" = 1 ] && tests="1 test failed" || tests="$failed tests failed"
      echo "CAUGHT $name ($tests: $first)" ;;
    pass)
      missed[$set]=$((missed[$set] + 1))
      missed_names+=("$name")
      echo "MISSED $name" ;;
    build)
      nobuild[$set]=$((nobuild[$set] + 1))
      nobuild_names+=("$name")
      echo "NO-BUILD $name" ;;
  esac
done

# --- Summary ---
echo
all=0 all_caught=0 all_missed=0 all_nobuild=0
for set in shell drawing sketch; do
  [ "${total[$set]}" -gt 0 ] || continue
  echo "$set: ${caught[$set]} of ${total[$set]} caught (${missed[$set]} missed, ${nobuild[$set]} no build)"
  all=$((all + total[$set]))
  all_caught=$((all_caught + caught[$set]))
  all_missed=$((all_missed + missed[$set]))
  all_nobuild=$((all_nobuild + nobuild[$set]))
done
echo "total: $all_caught of $all caught ($all_missed missed, $all_nobuild no build)"
[ "${#missed_names[@]}" -eq 0 ] || echo "missed: ${missed_names[*]}"
[ "${#nobuild_names[@]}" -eq 0 ] || echo "no build: ${nobuild_names[*]}"
echo "time: $((SECONDS / 60)) min $((SECONDS % 60)) s"
