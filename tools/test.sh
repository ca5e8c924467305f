#!/usr/bin/env bash
# Builds ZOLT and runs every test: the unit tests, the unit tests again in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, and the render tests
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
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
  # A virtual X server of our own: -displayfd makes it pick a free display
  # number and report it, so other X servers on the machine never collide.
  # -noreset: by default the server resets whenever its last client leaves
  # (every render test is a process of its own) and refuses the next
  # test's connection while it does.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$displayfile" &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$displayfile" "$results"' EXIT
  for _ in $(seq 1 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  [ -s "$displayfile" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
  echo "render tests on DISPLAY=$DISPLAY"
  run_ctest --test-dir build -L render --output-on-failure
fi

echo "== fuzzing every reader of outside files"
bash tools/fuzz.sh "${ZOLT_FUZZ_SECONDS:-30}"

# One closing line for all the test runs above (a failed run has already
# ended the script with its status).
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$results"
rm -f "$results"
