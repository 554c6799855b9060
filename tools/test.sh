#!/usr/bin/env bash
# Everything CI runs: installs what is missing, builds the Linux, sanitizer,
# fuzzing and Win32 builds, and runs every test (the Win32 ones under Wine).
# FUZZ_SECONDS sets each fuzz target's run (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc)
passed=0
failed=0
count() {  # reads ctest's summary line from its log
  local line total bad
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1 || true)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  if [ -n "$line" ]; then
    passed=$((passed + total - bad)); failed=$((failed + bad))
  fi
}

status=0
for preset in linux linux-san win32; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DBUILD_TESTING=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  # One Wine prefix for every Win32 test, made before the first starts.
  if [ "$preset" = win32 ]; then bash tools/wine-run --init; fi
  log=$(mktemp)
  if ! ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"; then status=1; fi
  count "$log"; rm -f "$log"
done

if [ -x tools/fuzz.sh ]; then
  echo "== fuzz"
  if ! bash tools/fuzz.sh "${FUZZ_SECONDS:-60}"; then status=1; failed=$((failed + 1)); fi
fi

echo "summary: $passed passed, $failed failed"
exit $status
