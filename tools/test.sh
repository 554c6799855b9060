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
skipped=0
# Adds up one ctest run's JUnit file: a test that ran and passed, one that
# failed, crashed or timed out, one that could not start (its program
# missing), and one that skipped itself (SKIP_RETURN_CODE and the like);
# disabled tests count nowhere. Prints "passed failed skipped".
count() {
  awk '
    /<testcase / {
      if (pending) bad++
      pending = 0
      match($0, /status="[a-z]*"/)
      s = substr($0, RSTART + 8, RLENGTH - 9)
      if (s == "run") good++
      else if (s == "fail") bad++
      else if (s == "notrun") pending = 1
      next
    }
    pending && /<skipped message="SKIP_/ { skip++; pending = 0; next }
    pending && /<skipped / { bad++; pending = 0 }
    END { if (pending) bad++; print good + 0, bad + 0, skip + 0 }' "$1"
}

status=0
for preset in linux linux-san win32; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DBUILD_TESTING=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  # One Wine prefix for every Win32 test, made before the first starts.
  if [ "$preset" = win32 ]; then bash tools/wine-run --init; fi
  junit=$(mktemp)
  run_ok=1
  if ! ctest --preset "$preset" -j "$jobs" --no-tests=error --output-junit "$junit"; then
    run_ok=0; status=1
  fi
  read -r good bad skip < <(count "$junit")
  rm -f "$junit"
  # A run that failed with no failed test in its results (no tests, ctest
  # itself broken) still counts as one failure.
  if [ "$run_ok" = 0 ] && [ "${bad:-0}" = 0 ]; then bad=1; fi
  passed=$((passed + ${good:-0})); failed=$((failed + ${bad:-0})); skipped=$((skipped + ${skip:-0}))
done

if [ -x tools/fuzz.sh ]; then
  echo "== fuzz"
  if ! bash tools/fuzz.sh "${FUZZ_SECONDS:-60}"; then status=1; failed=$((failed + 1)); fi
fi

if [ "$skipped" -gt 0 ]; then
  echo "summary: $passed passed, $failed failed, $skipped skipped"
else
  echo "summary: $passed passed, $failed failed"
fi
exit $status
