#!/usr/bin/env bash
# A configure of the native build where freeglut's source is missing (a clone
# configured without the Makefile) fetches it through scripts/deps.sh, offline
# here: the source package comes from a folder of the test's own
# (MOUSESKETCH_WEB_DOWNLOADS) into a cache of its own (MOUSESKETCH_WEB_CACHE).
# A fake freeglut whose tarball does not match its .dsc leaves the configure
# failing with the line that says what to run; the right one lets it pass,
# with the font data unpacked where the build reads it.
# usage: configure_fetch.sh <source tree>
set -euo pipefail
root="$1"
work="$(mktemp -d /tmp/mousesketch-configure-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

downloads="$work/downloads"
mkdir -p "$work/package/freeglut-9.9/src" "$downloads"
echo '/* font data */' > "$work/package/freeglut-9.9/src/fg_font_data.c"
tarball="$downloads/freeglut_9.9.orig.tar.gz"
tar -czf "$tarball" -C "$work/package" freeglut-9.9
# The .dsc, giving the tarball the SHA-256 $1.
dsc() {
  cat > "$downloads/freeglut_9.9-1.dsc" <<END
Format: 3.0 (quilt)
Source: freeglut
Version: 9.9-1
Checksums-Sha256:
 $1 $(stat -c %s "$tarball") freeglut_9.9.orig.tar.gz
Files:
 00000000000000000000000000000000 $(stat -c %s "$tarball") freeglut_9.9.orig.tar.gz
END
}
# The framework alone: nothing else is needed to see the font data found.
configure() {
  rm -rf "$work/build"
  MOUSESKETCH_WEB_CACHE="$work/cache" MOUSESKETCH_WEB_DOWNLOADS="$downloads" \
    cmake -S "$root" -B "$work/build" -DMOUSESKETCH_BUILD_SKETCH=OFF -DMOUSESKETCH_BUILD_EXAMPLES=OFF \
    -DMOUSESKETCH_BUILD_TESTS=OFF -DMOUSESKETCH_BUILD_BENCH=OFF > "$work/out" 2>&1
}

dsc "$(echo wrong | sha256sum | cut -d' ' -f1)"
if configure; then fail "configured without the font data: $(cat "$work/out")"; fi
grep -qF "does not match the checksum of freeglut_9.9-1.dsc" "$work/out" || fail "no refusal in: $(cat "$work/out")"
grep -qF "The native build needs the Debian source of freeglut" "$work/out" || fail "no hint in: $(cat "$work/out")"
[ ! -e "$work/cache/src/freeglut" ] || fail "a refused source was unpacked"

dsc "$(sha256sum "$tarball" | cut -d' ' -f1)"
configure || fail "the right source did not configure: $(cat "$work/out")"
grep -qF "deps: freeglut from freeglut_9.9.orig.tar.gz" "$work/out" || fail "not fetched: $(cat "$work/out")"
[ -f "$work/cache/src/freeglut/src/fg_font_data.c" ] || fail "not unpacked into the cache"
grep -qF "$work/cache/src/freeglut/src/fg_font_data.c" "$work/build/build.ninja" "$work/build/Makefile" 2>/dev/null ||
  grep -rqF "$work/cache/src/freeglut/src/fg_font_data.c" "$work/build/CMakeFiles" || fail "the build does not compile it"
echo "refused a wrong checksum; fetched the right source and configured"
