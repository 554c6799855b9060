#!/usr/bin/env bash
# rig live flown by keyboard alone, as a pilot would: from the skids, the
# collective keys lift off and bring the helicopter to 100 ft, small taps
# hold it there for 20 s, reading height and vertical speed where a pilot
# glances (the window's title); then the mouse engages the unit and lets it go.
# The recording, replayed by rig run with the height watched, is the measure:
# 20 s within 10 ft of 100 ft before the unit flies, the unit flying, and the
# pilot flying again after it lets go.
#   keyboard_flight_test.sh RIG MODULES
set -euo pipefail
rig=$1
modules=$2
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "keyboard_flight_test: $tool is missing (bash tools/setup.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "work: $work" || trap 'rm -rf "$work"' EXIT

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
rig=$1 modules=$2 work=$3
"$rig" live --modules "$modules" --start ground --wind 0 --quit-after 400 --record "$work/live.scn" \
  >"$work/live.log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --name '^rig live' | head -n 1)
xdotool windowfocus --sync "$wid" 2>/dev/null || true
# "rig live: 100 ft, vs +0.2 ft/s, pilot flies" -> "100 0.2 pilot"
read_title() { xdotool getwindowname "$wid" | sed -n 's/^rig live: \(-\{0,1\}[0-9]*\) ft, vs \([-+0-9.]*\) ft\/s, \([a-z]*\) flies$/\1 \2 \3/p'; }
tap() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
log=$work/pilot.log
# Lift-off: the collective up until the helicopter climbs.
xdotool keydown w
for _ in $(seq 1 200); do
  read -r h vs who < <(read_title) || continue
  awk -v v="$vs" 'BEGIN { exit !(v > 0.3) }' && break
  sleep 0.05
done
xdotool keyup w
# Off the skids: some of the collective back at once, as the climb builds.
tap s 0.4
# Up to 100 ft and held there: aim the vertical speed at the height error
# and tap the collective by how far the vertical speed is off, then wait
# for it to answer (it settles in about two seconds).
began=$(date +%s)
held=0
while :; do
  now=$(date +%s)
  [ $((now - began)) -gt 150 ] && { echo "no hover reached in 150 s" >>"$log"; break; }
  read -r h vs who < <(read_title) || { sleep 0.1; continue; }
  echo "$now $h $vs" >>"$log"
  cmd=$(awk -v h="$h" -v v="$vs" 'BEGIN {
    want = (100 - h) * 0.1; if (want > 2.5) want = 2.5; if (want < -2.5) want = -2.5
    e = want - v; d = (e < 0 ? -e : e) * 0.3; if (d > 0.8) d = 0.8
    if (e > 0.2) printf "w %.2f\n", d; else if (e < -0.2) printf "s %.2f\n", d; else print "- 0"
    if (h >= 95 && h <= 105) exit 10 }') && inband=0 || inband=$?
  read -r key d <<<"$cmd"
  if [ "$inband" = 10 ]; then
    [ "$held" = 0 ] && held=$now
    [ $((now - held)) -ge 24 ] && break
  fi
  if [ "$key" != - ]; then tap "$key" "$d"; fi
  sleep 1
done
# The unit on, the guard up, HVR; 6 s of the hold; the guard closed.
press() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.7; }
press 285 61
press 335 90
press 335 150
sleep 6
press 335 90
sleep 2
kill -TERM "$pid"
wait "$pid"
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/drive.sh" "$rig" "$modules" "$work" ||
  { cat "$work/live.log" >&2; exit 1; }

# The replay, with the height (614, m) watched.
{ cat "$work/live.scn"; echo "watch 614"; } >"$work/replay.scn"
"$rig" run "$work/replay.scn" --trace "$work/replay.csv" --out-dir "$work" >/dev/null
fps=$(sed -n 's/^fps //p' "$work/live.scn")
# The columns: frame, time, keys, var.614.
awk -F, -v fps="$fps" '
  NR == 1 { next }
  {
    h = $4 / 0.3048
    if (!engaged && $3 ~ /65820=/) { engaged = $1 }
    if (!engaged) {
      if (h >= 90 && h <= 110) { run++; if (run > best) best = run } else run = 0
    }
    if (engaged && $3 !~ /6576[234]=|65820=/) quiet++; else quiet = 0
    last = $1
  }
  END {
    fail = 0
    printf "keyboard_flight_test: %.1f s within 10 ft of 100 ft by keyboard before the unit flew\n", best / fps
    if (best < 20 * fps) { print "keyboard_flight_test: the height was not held 20 s within 10 ft of 100 ft" > "/dev/stderr"; fail = 1 }
    if (!engaged) { print "keyboard_flight_test: the unit never flew" > "/dev/stderr"; fail = 1 }
    else if (quiet < fps) { print "keyboard_flight_test: the unit did not let go at the end" > "/dev/stderr"; fail = 1 }
    exit fail
  }' "$work/replay.csv" || { tail -n 30 "$work/pilot.log" >&2; cat "$work/live.log" >&2; exit 1; }
tail -n 1 "$work/live.log"
