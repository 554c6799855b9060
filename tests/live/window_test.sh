#!/usr/bin/env bash
# rig live in a real window on a virtual display: xdotool switches the hover
# unit on, opens the guard, engages HVR and holds +; then the window is
# closed. The window's last frame must be the replay's picture of that frame,
# showing a hover height above the 100 ft it started at, and `rig run` of the
# recording must send the live run's key events, frame by frame.
#   window_test.sh RIG MODULES
set -euo pipefail
rig=$1
modules=$2
for tool in xvfb-run xdotool compare convert; do
  command -v "$tool" >/dev/null || { echo "window_test: $tool is missing (bash tools/setup.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
rig=$1 modules=$2 work=$3
# --quit-after only as a safety net: the script closes the window itself.
"$rig" live --modules "$modules" --quit-after 240 --wind 0 --record "$work/live.scn" --trace "$work/live.csv" \
  --screenshot "$work/window.png" >"$work/live.log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --name '^rig live' | head -n 1)
press() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.7; }
# Panel pixels of the built-in panel at scale 1: ON/OFF, the guard, HVR, +.
press 285 61
press 335 90
press 335 150
xdotool mousemove --window "$wid" 278 132 mousedown 1
sleep 2
xdotool mouseup 1
sleep 0.7
kill -TERM "$pid"  # SDL turns it into a quit: the recording is written
wait "$pid"
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/drive.sh" "$rig" "$modules" "$work" ||
  { cat "$work/live.log" >&2; exit 1; }

frames=$(sed -n 's/^frames //p' "$work/live.scn")
# The replay, with the hover-height readout traced and the last frame drawn.
{ cat "$work/live.scn"; echo "trace hover 18"; echo "at $frames snapshot replay.png"; } >"$work/replay.scn"
"$rig" run "$work/replay.scn" --trace "$work/replay.csv" --out-dir "$work" >/dev/null

fail=0
if ! diff <(cut -d, -f1-3 "$work/replay.csv") "$work/live.csv" >"$work/keys.diff"; then
  echo "window_test: the replay's key events differ from the live run's:" >&2
  head -n 20 "$work/keys.diff" >&2
  fail=1
fi
first=$(head -n 1 "$work/live.log")
[ "$first" = "rig live: defaulted: rate damper on (--sas), gust seed 1 (--seed), 18 frames/s (--fps), a hover at 100 ft (--start)" ] ||
  { echo "window_test: the first line does not say the defaults taken: $first" >&2; fail=1; }
grep -q '65820=' "$work/live.csv" || { echo "window_test: the unit never flew (no collective event)" >&2; fail=1; }
height=$(tail -n 1 "$work/replay.csv" | cut -d, -f4)
awk -v h="$height" 'BEGIN { exit !(h > 100) }' ||
  { echo "window_test: the hover height did not rise above 100 ft (read $height)" >&2; fail=1; }
size=$(identify -format '%wx%h' "$work/replay.png")
convert "$work/window.png" -crop "$size+0+0" +repage -alpha off "$work/window-panel.png"
convert "$work/replay.png" -alpha off "$work/replay-rgb.png"
differ=$(compare -metric AE "$work/window-panel.png" "$work/replay-rgb.png" null: 2>&1 || true)
if [ "$differ" != 0 ]; then
  echo "window_test: the window's panel differs from the replay's picture in $differ pixels" >&2
  fail=1
fi
[ "$fail" = 0 ] && echo "window_test: $frames frames, hover height $height ft, window = replay, keys the same"
exit "$fail"
