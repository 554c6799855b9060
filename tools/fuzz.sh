#!/usr/bin/env bash
# Builds the libFuzzer targets (preset linux-fuzz) and runs each for SECONDS
# (default 60) on a copy of its committed corpus, all at once. Fails when a
# target crashes, breaks a property or hangs past the per-input timeout;
# the input that did it is kept under <build>/fuzz-artifacts/.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 600 gains
#   FUZZ_BUILD_DIR=build/mine tools/fuzz.sh  another build folder, same preset
#   FUZZ_TIMEOUT=10                          seconds one input may take
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
timeout=${FUZZ_TIMEOUT:-10}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(gains panel_config bitmap resources scenario)

if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build=$FUZZ_BUILD_DIR
  cmake --preset linux-fuzz -B "$build" >/dev/null
  cmake --build "$build" --target fuzz_targets
else
  build=build/linux-fuzz
  cmake --preset linux-fuzz >/dev/null
  cmake --build --preset linux-fuzz --target fuzz_targets
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

for t in "${targets[@]}"; do
  bin=$build/tests/fuzz/fuzz_$t
  [ -x "$bin" ] || { echo "fuzz: no target $t ($bin)" >&2; exit 2; }
  mkdir -p "$work/$t"
  cp tests/fuzz/corpus/"$t"/* "$work/$t/"
  dict=()
  [ -f tests/fuzz/"$t".dict ] && dict=(-dict=tests/fuzz/"$t".dict)
  (
    start=$(date +%s)
    set +e
    "$bin" "${dict[@]}" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/$t" >"$work/$t.log" 2>&1
    echo $? >"$work/$t.rc"
    echo $(($(date +%s) - start)) >"$work/$t.seconds"
  ) &
done
wait

status=0
for t in "${targets[@]}"; do
  rc=$(cat "$work/$t.rc")
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$t.log" | tail -1 || true)
  printf 'fuzz %-13s %10s inputs in %4s s  %s\n' "$t" "${inputs:-?}" "$(cat "$work/$t.seconds")" \
    "$(sed -E 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+//' <<<"$done_line")"
  if [ "$rc" != 0 ]; then
    status=1
    echo "fuzz $t FAILED (exit $rc); its log:" >&2
    grep -vE '^#[0-9]+|NEW_FUNC|^INFO:' "$work/$t.log" | head -60 >&2
    ls "$artifacts"/"$t"-* 2>/dev/null | sed 's/^/  kept: /' >&2 || true
  fi
done
exit $status
