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
# Beside the keys, the flight: who flew each frame (the unit from the frame
# after its first axis events), and the climb to the hover height + raised.
if ! tr -d '\r' <"$work/replay.csv" | awk -F, '
  NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i
            for (n = split("hold height_ft forward_ms right_ms up_ms", want, " "); n > 0; --n)
              if (!(want[n] in col)) { print "no column " want[n]; bad = 1; exit }
            next }
  { hold = $col["hold"]; expected = (prevKeys ~ /65820=/) ? 1 : 0
    if (hold != expected) { print "frame " $1 ": hold " hold ", the keys before say " expected; bad = 1; exit }
    prevKeys = $3; if (NR == 2) first = $col["height_ft"]; last = $col["height_ft"] }
  END { if (!bad && !(last > first + 5)) { print "height " first " ft to " last " ft: no climb"; bad = 1 }
        exit bad }' >"$work/flight"; then
  echo "recorded_test: the replay's flight columns: $(cat "$work/flight")" >&2
  exit 1
fi
echo "recorded_test: $(($(wc -l <"$work/replay.csv") - 1)) frames, the live run's key events and its flight"
