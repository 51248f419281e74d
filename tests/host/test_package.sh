#!/usr/bin/env bash
# The installable game: builds the .deb with CPack, unpacks it into a scratch root (as dpkg would
# lay it out, without installing it), and runs the unpacked game under a virtual X server to its
# first frame, with its assets found from the program's own place.
#   test_package.sh BUILD_DIR CPACK SCRATCH
set -euo pipefail
build=$1 cpack=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/home"
fail() { echo "package test: $*" >&2; exit 1; }

# Packaging builds only what it ships: its install step does not wait for every test and benchmark.
if [[ -f "$build/Makefile" ]] && grep -q '^preinstall: all' "$build/Makefile"; then
  fail "packaging builds every target first"
fi

(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/craps-table_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsndfile1 libbox2d2 libpugixml1v5 libgles2 libegl1 libstdc++6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
usr=$scratch/root/usr
for f in bin/craps share/craps-table/atlas.txt share/craps-table/fonts/Quicksand-Bold.ttf \
         share/applications/craps-table.desktop share/icons/hicolor/256x256/apps/craps-table.png \
         share/doc/craps-table/copyright; do
  [[ -e "$usr/$f" ]] || fail "the package has no /usr/$f"
done
grep -qx 'Exec=craps' "$usr/share/applications/craps-table.desktop" || fail "the desktop entry does not start craps"
grep -qx 'Icon=craps-table' "$usr/share/applications/craps-table.desktop" || fail "the desktop entry names no icon"

# An install from the build folder is stripped as the package is.
"$(dirname "$cpack")/cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
for f in "$usr/bin/craps" "$scratch/prefix/bin/craps"; do
  if readelf -S "$f" | grep -q '\.debug_info'; then fail "$f carries debug information"; fi
done

# The unpacked game, as a player would start it: no asset folder named, a home of its own.
out=$(cd "$scratch" && env -u CRAPS_ASSETS HOME="$scratch/home" XDG_CONFIG_HOME= \
        xvfb-run -a "$usr/bin/craps" --frames 1 --settings "$scratch/home/settings.plist" 2>"$scratch/stderr") ||
  { cat "$scratch/stderr" >&2; fail "the unpacked game failed"; }
[[ "$out" == "craps: 1 frames,"* ]] || { cat "$scratch/stderr" >&2; fail "no summary line: $out"; }
echo "$out"
rm -rf "$scratch"
