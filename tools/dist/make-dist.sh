#!/usr/bin/env bash
# Writes the distribution zip: the four Win32 gauge modules, the sample panel
# configuration and the installation note, text files with DOS line ends.
#
#   tools/dist/make-dist.sh [modules folder] [zip file]
#
# Without a modules folder it builds the win32 preset and takes its modules;
# the zip defaults to build/dist/hoverhold-gauges.zip.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

modules=${1:-}
out=$(realpath -m "${2:-$root/build/dist/hoverhold-gauges.zip}")
if [ -z "$modules" ]; then
  (cd "$root" && cmake --preset win32 >/dev/null &&
    cmake --build --preset win32 --target kestrel plumbob quadrant tamber)
  modules=$root/build/win32/modules
fi

gauges=(kestrel plumbob quadrant tamber)
for g in "${gauges[@]}"; do
  if [ ! -f "$modules/$g.gau" ]; then
    echo "make-dist: $modules/$g.gau is missing; build the win32 preset first" >&2
    exit 1
  fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/hoverhold-gauges
mkdir "$folder"
for g in "${gauges[@]}"; do cp "$modules/$g.gau" "$folder/"; done
for text in INSTALL.txt panel-sample.cfg; do
  sed 's/\r*$/\r/' "$here/$text" >"$folder/$text"
done

mkdir -p "$(dirname "$out")"
rm -f "$out"
(cd "$stage" && zip -q -X -r "$out" hoverhold-gauges)
echo "make-dist: wrote $out"
