#!/usr/bin/env bash
# The main job: builds the Linux modules and the rig, then flies the built-in
# demo (lift-off, climb, the hold engaged by clicks, gusts, set-point changes,
# disengagement). Everything it writes lands in out/fly (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out/fly}

bash tools/setup.sh fly
# The flight needs neither the tests nor the benchmarks (nor their libraries).
cmake --preset linux -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset linux -j "$(nproc)" --target rig kestrel plumbob quadrant tamber
build/linux/rig/rig fly --modules build/linux/modules --out "$out"
echo "fly: trace, plots, snapshots, animation and report are in $out (open $out/report.md)"
