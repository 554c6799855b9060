#!/usr/bin/env bash
# Writes the distribution zip hoverhold-gauges-VERSION.zip: the four Win32
# gauge modules, stripped, the sample panel configuration, the installation
# note, the licence and pictures of each gauge drawn by the rig; text files
# with DOS line ends. VERSION is the one the modules carry in their version
# resource, which the build takes from the project's version in the top
# CMakeLists.txt.
#
#   tools/dist/make-dist.sh [WIN32_BUILD LINUX_BUILD [OUT_FOLDER]]
#
# WIN32_BUILD is a build of the win32 preset (its modules are packed),
# LINUX_BUILD one of the linux preset (its rig and modules draw the
# pictures). Without them it builds both presets. The zip goes into
# OUT_FOLDER, by default build/dist; the sizes of the modules before and
# after stripping are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
gauges=(kestrel plumbob quadrant tamber)

fail() { echo "make-dist: $*" >&2; exit 1; }

if [ $# -eq 0 ]; then
  (cd "$root" &&
    cmake --preset win32 >/dev/null && cmake --build --preset win32 --target "${gauges[@]}" &&
    cmake --preset linux >/dev/null && cmake --build --preset linux --target rig "${gauges[@]}")
  win32=$root/build/win32 linux=$root/build/linux
elif [ $# -ge 2 ] && [ $# -le 3 ]; then
  win32=$1 linux=$2
else
  fail "usage: make-dist.sh [WIN32_BUILD LINUX_BUILD [OUT_FOLDER]]"
fi
out_dir=$(realpath -m "${3:-$root/build/dist}")

# The win32 build's own tools, else the usual cross names.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$win32/CMakeCache.txt" 2>/dev/null | head -1; }
strip=$(cached CMAKE_STRIP) windres=$(cached CMAKE_RC_COMPILER)
: "${strip:=i686-w64-mingw32-strip}" "${windres:=i686-w64-mingw32-windres}"
command -v "$strip" >/dev/null || fail "no $strip to strip the modules with"
command -v "$windres" >/dev/null || fail "no $windres to read the modules' version with"

for g in "${gauges[@]}"; do
  [ -f "$win32/modules/$g.gau" ] || fail "$win32/modules/$g.gau is missing; build the win32 preset first"
done
rig=$linux/rig/rig
[ -x "$rig" ] || fail "$rig is missing (it draws the pictures); build the linux preset first"

# The version every module carries; they must agree.
version=
for g in "${gauges[@]}"; do
  v=$("$windres" -i "$win32/modules/$g.gau" -O rc 2>/dev/null |
    sed -n 's/^ *VALUE "ProductVersion", "\([^"]*\)".*/\1/p' | head -1)
  [ -n "$v" ] || fail "$g.gau has no version resource; rebuild the win32 preset"
  [ -z "$version" ] || [ "$v" = "$version" ] || fail "$g.gau is version $v, the others $version; rebuild the win32 preset"
  version=$v
done

name=hoverhold-gauges-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/$name
mkdir -p "$folder/pictures"

for g in "${gauges[@]}"; do
  "$strip" --strip-all -o "$folder/$g.gau" "$win32/modules/$g.gau"
  printf 'make-dist: %-12s %7d bytes, stripped %7d\n' "$g.gau" \
    "$(stat -c %s "$win32/modules/$g.gau")" "$(stat -c %s "$folder/$g.gau")"
done

dos() { sed 's/\r*$/\r/' "$1" >"$2"; }
sed "s/@VERSION@/$version/g" "$here/INSTALL.txt" >"$stage/INSTALL.txt"
dos "$stage/INSTALL.txt" "$folder/INSTALL.txt"
dos "$here/panel-sample.cfg" "$folder/panel-sample.cfg"
dos "$root/LICENSE" "$folder/LICENSE.txt"

for scenario in "$here"/pictures/*.scenario; do
  "$rig" run "$scenario" --modules "$linux/modules" --out-dir "$folder/pictures" \
    --trace "$stage/pictures.csv" >/dev/null || fail "the rig could not draw $(basename "$scenario")"
done

mkdir -p "$out_dir"
out=$out_dir/$name.zip
rm -f "$out"
(cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X "$out" -@)
echo "make-dist: wrote $out"
