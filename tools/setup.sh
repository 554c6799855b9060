#!/usr/bin/env bash
# Installs what a purpose needs, on Debian 12. Safe to run again: it installs
# only what is missing.
#
#   tools/setup.sh fly     the Linux build of the modules and the rig, gnuplot,
#                          NLopt (rig tune's search)
#   tools/setup.sh live    that and SDL2, for the rig's live window (rig live)
#   tools/setup.sh [all]   everything the tests need: sanitizers, fuzzers,
#                          mingw-w64, Wine (i386), a virtual display and
#                          ImageMagick (the PNG read-back test), SDL2 and
#                          xdotool (the live window's test clicks)
set -euo pipefail
purpose=${1:-all}

# windres (binutils-mingw-w64) compiles the bitmaps into the Linux modules too.
fly=(
  cmake ninja-build g++ pkg-config
  libpng-dev libfreetype-dev libfontconfig-dev libcairo2-dev libgif-dev
  libevdev-dev libcli11-dev fonts-liberation gnuplot-nox
  binutils-mingw-w64-i686
  libnlopt-cxx-dev
)
tests=(
  clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev valgrind
  mingw-w64 g++-mingw-w64-i686 wine wine32:i386 xvfb xauth zip unzip imagemagick
  libsdl2-dev xdotool
)
# rig live is built only where SDL2 is found, so the main job goes without it.
live=(libsdl2-dev)
extra=()
case "$purpose" in
  fly) packages=("${fly[@]}"); extra=(--no-install-recommends) ;;
  live) packages=("${fly[@]}" "${live[@]}"); extra=(--no-install-recommends) ;;
  all) packages=("${fly[@]}" "${tests[@]}") ;;
  *) echo "setup: unknown purpose '$purpose' (fly, live or all)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "setup: installing ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${extra[@]}" "${missing[@]}"
