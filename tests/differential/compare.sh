#!/usr/bin/env bash
# The differential test: the same inputs through the Linux rig with the .so
# files and through rig.exe under Wine with the .gau files, every trace
# compared byte for byte:
#   - every scenario file in the repository (rig/examples, docs/pictures,
#     tests), through `rig run` and `rig.exe run`;
#   - seeded random scenarios (tests/differential/scenarios.h), many to a
#     process through rig_differential, the joystick through the Linux rig's
#     scripted provider and through the scripted dinput.dll;
#   - `rig fly --no-plots` at 18 and 30 frames/s: trace.csv.
#
#   compare.sh SOURCE_DIR LINUX_BUILD WIN32_BUILD WORK_DIR
#
# Exit 1 when a trace differs or any run exits other than 0; 77 (skipped)
# when the Linux build is missing.
set -euo pipefail
source_dir=$1 linux=$2 win32=$3 work=$4
seed=${DIFFERENTIAL_SEED:-11}
count=${DIFFERENTIAL_COUNT:-240}
wine_run=$source_dir/tools/wine-run

lrig=$linux/rig/rig
ldriver=$linux/tests/differential/rig_differential
for f in "$lrig" "$ldriver" "$linux/modules/kestrel.so"; do
  if [ ! -x "$f" ] && [ ! -f "$f" ]; then
    echo "differential: skipped: no Linux build to compare with ($f is missing; cmake --build --preset linux)"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work"/{repo,random,linux,win32,snapshots}
# Traces of an older Linux build would compare other sources: what the test
# runs there is brought up to date (nothing to do after tools/test.sh).
if ! cmake --build "$linux" --target rig rig_differential kestrel plumbob quadrant tamber >"$work/linux-build.log" 2>&1; then
  echo "differential: the Linux build in $linux does not build; see $work/linux-build.log"
  exit 1
fi
began=$(date +%s)

# Runs a Win32 program under Wine, its output kept in a log without the X
# server's farewell; the status is the program's (grep's finding no line to
# keep is no failure).
wine() {
  local statuses=(0 0)
  bash "$wine_run" "$@" 2>&1 | grep -v '^X connection to .* broken' || statuses=("${PIPESTATUS[@]}")
  return "${statuses[0]}"
}

# Every run must exit 0: one that does not is named here, and fails the test
# once the traces are compared. The runs go on at once, so they append.
failedRuns=$work/failed-runs
: >"$failedRuns"
failedRun() { echo "$1 exited with status $2; its output: $3" >>"$failedRuns"; }

# The repository's scenario files. Those in the fuzz corpus name panels that
# are not there: they get the four gauges in two windows under that name.
mapfile -t scenarios < <(cd "$source_dir" && find rig/examples docs/pictures tests \
  \( -name '*.scn' -o -name '*.scenario' \) -type f | sort)
repo=()
for s in "${scenarios[@]}"; do
  name=$(echo "$s" | tr '/.' '__')
  panel=$(awk '$1 == "panel" { print $2; exit }' "$source_dir/$s")
  if [ -f "$source_dir/$(dirname "$s")/$panel" ]; then
    repo+=("$name=$source_dir/$s")
  else
    mkdir -p "$work/repo/$name"
    cp "$source_dir/$s" "$work/repo/$name/"
    for window in 00 01; do
      printf '[Window%s]\ngauge00=kestrel!hover, 0, 0\ngauge01=plumbob!plumbob, 380, 0\n' "$window"
      printf 'gauge02=quadrant!quadrant2, 380, 60\ngauge03=tamber!tamber, 580, 0\n'
    done >"$work/repo/$name/$panel"
    repo+=("$name=$work/repo/$name/$(basename "$s")")
  fi
done

"$ldriver" generate "$work/random" --modules "$linux/modules" --seed "$seed" --count "$count" >"$work/generate.log"

# Linux and the two Wine halves at once; Wine's start costs more than a scenario.
(
  "$ldriver" run "$work/random" --modules "$linux/modules" --traces "$work/linux/random" \
    --out-dir "$work/snapshots" >"$work/linux/random.log" 2>&1 ||
    failedRun "the Linux rig_differential run" $? "$work/linux/random.log"
  for entry in "${repo[@]}"; do
    name=${entry%%=*} file=${entry#*=}
    "$lrig" run "$file" --trace "$work/linux/$name.csv" --modules "$linux/modules" --out-dir "$work/snapshots" \
      >>"$work/linux/repo.log" 2>&1 || failedRun "the Linux rig run of $file" $? "$work/linux/repo.log"
  done
  for fps in 18 30; do
    "$lrig" fly --no-plots --fps "$fps" --out "$work/linux/fly$fps" --modules "$linux/modules" \
      >"$work/linux/fly$fps.log" 2>&1 || failedRun "the Linux rig fly at $fps frames/s" $? "$work/linux/fly$fps.log"
  done
) &
# The scripted dinput.dll beside the driver plays the scenarios' joystick.
for part in 0 1; do
  {
    WINEDLLOVERRIDES=dinput=n wine "$win32/tests/differential/rig_differential.exe" run "$work/random" \
      --modules "$win32/modules" --traces "$work/win32/random" --part "$part/2" --dinput \
      >"$work/win32/random$part.log" ||
      failedRun "rig_differential.exe run of part $part/2" $? "$work/win32/random$part.log"
  } &
done
(
  for entry in "${repo[@]}"; do
    name=${entry%%=*} file=${entry#*=}
    wine "$win32/rig/rig.exe" run "$file" --trace "$work/win32/$name.csv" --modules "$win32/modules" ||
      failedRun "rig.exe run of $file" $? "$work/win32/repo.log"
  done >"$work/win32/repo.log"
  for fps in 18 30; do
    wine "$win32/rig/rig.exe" fly --no-plots --fps "$fps" --out "$work/win32/fly$fps" --modules "$win32/modules" \
      >"$work/win32/fly$fps.log" || failedRun "rig.exe fly at $fps frames/s" $? "$work/win32/fly$fps.log"
  done
) &
wait

differences=0
frames=0
compared=0
# compare KIND LINUX_FILE WIN32_FILE
compare() {
  if [ ! -f "$2" ]; then
    echo "differential: $1: the Linux rig wrote no $(basename "$2")"
    differences=$((differences + 1))
    return
  fi
  if [ ! -f "$3" ]; then
    echo "differential: $1: rig.exe wrote no $(basename "$3")"
    differences=$((differences + 1))
    return
  fi
  compared=$((compared + 1))
  frames=$((frames + $(wc -l <"$2") - 1))
  if ! cmp -s "$2" "$3"; then
    differences=$((differences + 1))
    if [ "$differences" -le 10 ]; then
      line=$(cmp "$2" "$3" | sed -E 's/.* line ([0-9]+).*/\1/' || true)
      echo "differential: $1: the traces part at line $line"
      echo "  header: $(head -1 "$2" | cut -c1-300)"
      echo "  Linux:  $(sed -n "${line}p" "$2" | cut -c1-300)"
      echo "  Win32:  $(sed -n "${line}p" "$3" | cut -c1-300)"
    fi
  fi
}

for entry in "${repo[@]}"; do
  name=${entry%%=*}
  compare "$name" "$work/linux/$name.csv" "$work/win32/$name.csv"
done
repoFrames=$frames
for f in "$work/random"/*.scn; do
  name=$(basename "$f" .scn)
  compare "random $name" "$work/linux/random/$name.csv" "$work/win32/random/$name.csv"
done
randomFrames=$((frames - repoFrames))
for fps in 18 30; do
  compare "rig fly at $fps frames/s" "$work/linux/fly$fps/trace.csv" "$work/win32/fly$fps/trace.csv"
done
flyFrames=$((frames - repoFrames - randomFrames))

echo "differential: ${#repo[@]} repository scenarios ($repoFrames frames), $count random scenarios of seed $seed" \
  "($randomFrames frames), rig fly at 18 and 30 frames/s ($flyFrames frames): $compared traces compared," \
  "$differences differ; $(($(date +%s) - began)) s"
for log in "$work/win32/random0.log" "$work/win32/random1.log" "$work/linux/random.log"; do
  sed 's/^/  /' "$log"
done
sed 's/^/differential: /' "$failedRuns"
if [ "$differences" -ne 0 ] || [ -s "$failedRuns" ]; then
  echo "differential: FAILED; the runs' output is in $work"
  exit 1
fi
rm -rf "$work"/{repo,random,linux,win32,snapshots}  # some 100 MB of traces
