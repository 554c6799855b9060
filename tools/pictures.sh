#!/usr/bin/env bash
# Renders the README's pictures of the four gauges into docs/img with the
# Linux build (tools/fly.sh or tools/test.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
"$build/rig/rig" run docs/pictures/kestrel.scenario --modules "$build/modules" \
  --out-dir docs/img --trace "$build/kestrel-pictures.csv"
"$build/tests/instruments/instrument_pictures" docs/img
# The main flight's height plot and its snapshot while engaged.
fly=$(mktemp -d)
trap 'rm -rf "$fly"' EXIT
"$build/rig/rig" fly --modules "$build/modules" --out "$fly" >/dev/null
cp "$fly/height.png" docs/img/fly-height.png
cp "$fly/03-engaged.png" docs/img/fly-engaged.png
echo "pictures: written to docs/img"
