#!/usr/bin/env bash
# The live window: builds the Linux modules and the rig with SDL2, then opens
# the built-in panel in a window, flown in real time. Arguments go to
# `rig live` (e.g. --scale 2, --record session.scn).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh live
cmake --preset linux -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset linux -j "$(nproc)" --target rig kestrel plumbob quadrant tamber
exec build/linux/rig/rig live "$@"
