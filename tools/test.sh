#!/usr/bin/env bash
# Builds ZOLT and runs every test: the unit tests, the unit tests again in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, and the render tests
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${ZOLT_BUILD_JOBS:-$(nproc)}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

# Every ctest run's output is kept here, so the script can close with one
# summary of all of them.
results=$(mktemp)
run_ctest() { ctest "$@" 2>&1 | tee -a "$results"; }

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"

echo "== unit tests"
run_ctest --test-dir build -L unit --output-on-failure -j "$JOBS"

echo "== sanitizer build, unit tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOLT_SANITIZE=ON -DZOLT_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --test-dir build-asan -L unit --output-on-failure -j "$JOBS"

echo "== render tests"
if ctest --test-dir build -L render -N | grep -q "Total Tests: 0"; then
  echo "no render tests yet"
else
  source tools/xvfb.sh
  start_xvfb "$results"
  echo "render tests on DISPLAY=$DISPLAY"
  run_ctest --test-dir build -L render --output-on-failure
fi

echo "== fuzzing every reader of outside files"
# A fixed seed makes this stage repeatable from the committed seeds; longer
# runs with fresh seeds (bash tools/fuzz.sh 600) are how new faults are found.
ZOLT_FUZZ_SEED=${ZOLT_FUZZ_SEED:-1} bash tools/fuzz.sh "${ZOLT_FUZZ_SECONDS:-20}"

# One closing line for all the test runs above (a failed run has already
# ended the script with its status).
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$results"
rm -f "$results"
