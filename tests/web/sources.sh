#!/usr/bin/env bash
# scripts/deps.sh --web-sources offline (tests/web.cmake): the source
# packages come from a folder of the test's own (MOUSESKETCH_WEB_DOWNLOADS)
# into a cache of its own (MOUSESKETCH_WEB_CACHE), never the tree's. Staged:
# a fake libglu (a .dsc and its upstream tarball), over an earlier
# src/libglu that lacks the tessellator, so it is fetched again; poco,
# freeglut and freetype already there. A tarball whose SHA-256 is not the .dsc's is
# refused ("does not match") and src/ stays as it was; so it does when the
# tarball is missing; the right one replaces the earlier tree.
# usage: sources.sh <source tree>
set -euo pipefail
root="$1"
work="$(mktemp -d /tmp/mousesketch-deps-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cache="$work/cache"
mkdir -p "$cache/src/poco/Foundation/src" "$cache/src/freeglut/src" "$cache/src/freetype/src/truetype" "$cache/src/libglu"
touch "$cache/src/poco/Foundation/src/Mutex.cpp" "$cache/src/freeglut/src/fg_font_data.c" \
      "$cache/src/freetype/src/truetype/truetype.c"
echo earlier > "$cache/src/libglu/EARLIER"

downloads="$work/downloads"
mkdir -p "$work/package/libglu-9.9/src/libtess" "$downloads"
echo 'int tess;' > "$work/package/libglu-9.9/src/libtess/tess.c"
tarball="$downloads/libglu_9.9.orig.tar.gz"
tar -czf "$tarball" -C "$work/package" libglu-9.9
# The .dsc, giving the tarball the SHA-256 $1.
dsc() {
  cat > "$downloads/libglu_9.9-1.dsc" <<END
Format: 3.0 (quilt)
Source: libglu
Version: 9.9-1
Checksums-Sha256:
 $1 $(stat -c %s "$tarball") libglu_9.9.orig.tar.gz
Files:
 00000000000000000000000000000000 $(stat -c %s "$tarball") libglu_9.9.orig.tar.gz
END
}
deps() {
  MOUSESKETCH_WEB_CACHE="$cache" MOUSESKETCH_WEB_DOWNLOADS="$downloads" "$root/scripts/deps.sh" --web-sources \
    > "$work/out" 2>&1
}
listing() {
  (cd "$cache/src" && find . -printf '%p %s\n' | sort)
}
# Refused with `line` in the output, src/ left as it was.
expect_refusal() {
  local line="$1" before
  before="$(listing)"
  if deps; then fail "accepted: $(cat "$work/out")"; fi
  grep -qF "$line" "$work/out" || fail "no \"$line\" in: $(cat "$work/out")"
  [ "$(listing)" = "$before" ] || fail "src/ changed after \"$line\": $(listing)"
}

dsc "$(echo wrong | sha256sum | cut -d' ' -f1)"
expect_refusal "deps: libglu_9.9.orig.tar.gz does not match the checksum of libglu_9.9-1.dsc: nothing unpacked"

right="$(sha256sum "$tarball" | cut -d' ' -f1)"
dsc "$right"
mv "$tarball" "$work/away.tar.gz"
expect_refusal "deps: the upstream tarball of libglu (libglu_9.9.orig.tar.gz) is not in $downloads"
mv "$work/away.tar.gz" "$tarball"

deps || fail "the right tarball was refused: $(cat "$work/out")"
[ -f "$cache/src/libglu/src/libtess/tess.c" ] || fail "not unpacked: $(listing)"
[ ! -e "$cache/src/libglu/EARLIER" ] || fail "the earlier src/libglu is still there"
[ ! -e "$cache/src/libglu.new" ] || fail "src/libglu.new left behind"
grep -qF "deps: libglu from libglu_9.9.orig.tar.gz" "$work/out" || fail "$(cat "$work/out")"
echo "refused a wrong checksum and a missing tarball; unpacked the right one"
