#!/usr/bin/env bash
# Install the Debian packages the build and the run need, when any is missing,
# and the Debian source of freeglut, whose bitmap font data the native
# recorder compiles, unpacked into .cache/web/src/ (or
# $MOUSESKETCH_WEB_CACHE/src/). As root through apt-get, otherwise through sudo.
#   --tests  also what the tests need
#   --web    also what the web build and its tests need (Emscripten, Chromium,
#            Mesa's EGL), and the Debian sources that the web build compiles
#            besides freeglut's (GLU's tessellator, the part of Poco
#            Foundation that the events use, FreeType's TrueType rasteriser)
#   --web-sources  those sources alone, no package
#   --sources  freeglut's source alone, no package (what a configure of the
#              native build fetches when it is missing)
# The sources come through apt-get with a source list and an index of their
# own in that cache: the machine's own apt configuration is left as it is.
# Each is unpacked only when its upstream tarball has the SHA-256 its .dsc
# gives; a tarball that does not match leaves src/ as it was.
#
# MOUSESKETCH_WEB_DOWNLOADS=DIR takes the source packages from DIR instead
# (each NAME_VERSION.dsc and the tarball it names, fetched beforehand, for a
# machine without the archives, or the tests): apt-get is not run. Their
# tarballs are checked against the .dsc as ever, but the .dsc itself is
# taken as it is, where apt-get checks it against the archive's signed index.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

tests=0
web=0
sources=0     # the web build's Debian sources (freeglut's is always wanted)
packages_too=1
for arg in "$@"; do
  case "$arg" in
    --tests) tests=1 ;;
    --web) web=1 sources=1 ;;
    --web-sources) sources=1 packages_too=0 ;;
    --sources) packages_too=0 ;;
    *) echo "usage: scripts/deps.sh [--tests] [--web] [--web-sources] [--sources]" >&2; exit 2 ;;
  esac
done

# The recorder renders off-screen through OSMesa (Mesa's llvmpipe, as on Xvfb).
packages=(cmake ninja-build g++ make pkg-config libglut-dev libglu1-mesa-dev libgl1-mesa-dri libosmesa6-dev
          libpoco-dev libfreeimage-dev libfreetype-dev libpng-dev libgtest-dev libx11-dev libxtst-dev xvfb)
# The font the examples and the tests draw text with (DejaVu Sans), copied
# into the build tree, never into the repository.
packages+=(fonts-dejavu-core)
# The recorder's --mp4, and its test.
[ "$tests" -eq 1 ] && packages+=(ffmpeg)
# emcc and its JS optimiser's parser (node-acorn); the browser of the tests,
# and Mesa's EGL, through which it draws WebGL on llvmpipe; apt-get source's
# unpacking tools.
[ "$web" -eq 1 ] && packages+=(emscripten node-acorn chromium libegl1 libegl-mesa0 dpkg-dev)

# Debian source packages: name, a file of the unpacked tree that shows it is
# there, and optionally the installed binary package whose version to fetch:
# FreeType's is the machine's libfreetype6 (Debian 12: 2.12.1), so that glyphs
# are the same pixels natively and in the page. The native build needs
# freeglut's; the web build all four.
native_sources=("freeglut src/fg_font_data.c")
web_sources=("libglu src/libtess/tess.c" "poco Foundation/src/Mutex.cpp" "freeglut src/fg_font_data.c"
             "freetype src/truetype/truetype.c libfreetype6")
if [ "$sources" -eq 1 ]; then
  wanted_sources=("${web_sources[@]}")
else
  wanted_sources=("${native_sources[@]}")
fi
cache="${MOUSESKETCH_WEB_CACHE:-$root/.cache/web}"
wanted=()
declare -A binaries=()  # name -> the installed binary package whose version to fetch
for entry in "${wanted_sources[@]}"; do
  read -r name probe binary <<<"$entry"
  [ -e "$cache/src/$name/$probe" ] && continue
  wanted+=("$name")
  [ -n "${binary:-}" ] && binaries[$name]="$binary"
done

# apt-get installs the packages, and fetches the sources unless they are given.
needs_apt="$packages_too"
[ ${#wanted[@]} -gt 0 ] && [ -z "${MOUSESKETCH_WEB_DOWNLOADS:-}" ] && needs_apt=1
if [ "$needs_apt" -eq 1 ] && { ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; }; then
  echo "deps: not a Debian or Ubuntu system; install by hand: a C++17 compiler, CMake >= 3.20," \
       "Ninja, freeglut, GLU, Mesa with OSMesa, Poco Foundation, FreeImage, FreeType, libpng, GoogleTest, libX11," \
       "libXtst, Xvfb, the DejaVu fonts, and freeglut's source in .cache/web/src/freeglut (its font data; and" \
       "ffmpeg for the recorder's --mp4; Emscripten, Chromium, Mesa's EGL and the sources of GLU, Poco and" \
       "FreeType there too for the web build)" >&2
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Runs an apt-get command, waiting while another one holds apt's or dpkg's
# lock (other builds on the machine may be installing at the same moment).
apt_get() {
  local log status tries=0
  log="$(mktemp)"
  while :; do
    status=0
    "$@" -o DPkg::Lock::Timeout=300 2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -ne 0 ] && grep -qE 'Could not get lock|Unable to lock|is another process using it' "$log" &&
       [ "$tries" -lt 60 ]; then
      tries=$((tries + 1))
      echo "deps: apt is busy; trying again in 5 s" >&2
      sleep 5
      continue
    fi
    rm -f "$log"
    return "$status"
  done
}

missing=()
[ "$packages_too" -eq 1 ] || packages=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  apt_get "${as_root[@]}" apt-get update -qq
  apt_get "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- The Debian sources ---
[ ${#wanted[@]} -eq 0 ] && exit 0

# The installed binary package's source version, for those pinned to it (now
# that the packages are installed).
declare -A pinned=()  # name -> that version
for name in "${!binaries[@]}"; do
  version="$(dpkg-query -W -f='${db:Status-Status} ${source:Version}' "${binaries[$name]}" 2>/dev/null || true)"
  [ "${version%% *}" = installed ] && pinned[$name]="${version#* }"
done

# Unpacks source package NAME from folder DIR into $cache/src/NAME, in
# place of what was there: its newest .dsc there, and the upstream tarball
# that names, whose SHA-256 must be the one it gives. Otherwise says why,
# returns 1 and leaves src/ as it was.
unpack_source() {
  local name="$1" dir="$2" dsc files upstream sum orig
  dsc="$(cd "$dir" && ls -t "$name"_*.dsc 2>/dev/null | head -1)"
  if [ -z "$dsc" ]; then
    echo "deps: no .dsc of $name in $dir" >&2
    return 1
  fi
  files="$(awk '/^Checksums-Sha256:/ { on = 1; next } on && /^ / { print $1, $3 } on && !/^ / { on = 0 }' "$dir/$dsc")"
  upstream="$(grep -E '\.orig\.tar\.' <<<"$files" || grep -vE '\.debian\.tar\.' <<<"$files" | grep -E '\.tar\.' || true)"
  read -r sum orig <<<"$upstream"
  if [ -z "${orig:-}" ] || [ ! -f "$dir/$orig" ]; then
    echo "deps: the upstream tarball of $name (${orig:-none named}) is not in $dir" >&2
    return 1
  fi
  if ! (cd "$dir" && echo "$sum  $orig" | sha256sum -c --quiet - >/dev/null 2>&1); then
    echo "deps: $orig does not match the checksum of $dsc: nothing unpacked" >&2
    return 1
  fi
  local new="$cache/src/$name.new"
  rm -rf "$new"
  mkdir -p "$new"
  if ! tar -xf "$dir/$orig" -C "$new" --strip-components=1 --no-same-owner; then
    rm -rf "$new"
    echo "deps: $orig does not unpack" >&2
    return 1
  fi
  rm -rf "$cache/src/$name"
  mv "$new" "$cache/src/$name"
  echo "deps: $name from $orig"
}

if [ -n "${MOUSESKETCH_WEB_DOWNLOADS:-}" ]; then
  downloads="$MOUSESKETCH_WEB_DOWNLOADS"
  echo "deps: unpacking the Debian sources of ${wanted[*]} from $downloads into $cache/src"
else
  downloads="$cache/download"
  echo "deps: fetching the Debian sources of ${wanted[*]} into $cache/src"
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$downloads"
  # deb-src lines for the archives the machine already installs from, whatever
  # form its own lists take (one-line or deb822): apt itself names them.
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' | sort -u |
    while read -r uri release component; do
      echo "deb-src $uri $release $component"
    done > "$apt_dir/sources.list"
  if [ ! -s "$apt_dir/sources.list" ]; then
    echo "deps: apt names no archive to fetch sources from" >&2
    exit 1
  fi
  private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
           -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
  # The index is checked against the archives' signatures with the machine's
  # trusted keys; apt-get source checks every file it fetches against the index.
  apt-get "${private[@]}" update -qq
  for name in "${wanted[@]}"; do
    # The installed version where one is pinned, else (or when the archive
    # has moved on from it) the newest; a .dsc's name has no epoch.
    pin="${pinned[$name]:-}"
    if [ -n "$pin" ]; then
      (cd "$downloads" && apt-get "${private[@]}" source --download-only "$name=$pin" >/dev/null 2>&1) || true
      [ -f "$downloads/${name}_${pin#*:}.dsc" ] && continue
    fi
    # A mirror may lack a package's Debian changes (a .diff.gz), and then
    # this fails: only the upstream tarball is used, so that alone is
    # enough. What is really missing shows below as no .dsc or no tarball.
    (cd "$downloads" && apt-get "${private[@]}" source --download-only "$name" >/dev/null 2>&1) || true
  done
fi

mkdir -p "$cache/src"
for name in "${wanted[@]}"; do
  unpack_source "$name" "$downloads" || exit 1
done
