#!/usr/bin/env bash
# A session recorded by rig live (ON/OFF, the guard, HVR, + held) replayed by
# rig run with the flight model: the key events the live run sent, frame by
# frame. The Linux and the Win32 rig both replay it.
#   recorded_test.sh MODULES RIG...   (RIG: the rig, or tools/wine-run rig.exe)
set -euo pipefail
modules=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" run "$here/recorded/engaged.scn" --modules "$modules" --trace "$work/replay.csv" >/dev/null
if ! diff <(cut -d, -f1-3 "$work/replay.csv" | tr -d '\r') "$here/recorded/engaged-keys.csv" >"$work/diff"; then
  echo "recorded_test: the replay's key events differ from the live run's:" >&2
  head -n 20 "$work/diff" >&2
  exit 1
fi
echo "recorded_test: $(($(wc -l <"$work/replay.csv") - 1)) frames, the live run's key events"
