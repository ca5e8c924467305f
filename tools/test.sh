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

# The run command plays from build/gamedata, where a player's saves and
# records live: no test may write there. Every file and folder of that root
# is noted (with its size and time), and a canary save stands in a free
# slot for the whole run; both are checked at the end, and the canary goes
# again whatever happens.
play_root=build/gamedata
play_root_listing() { find "$play_root" -printf '%y %P %s %T@\n' | sort; }
canary=""
for slot in $(seq 0 100); do
  if [ ! -e "$play_root/Save/ZOLT$slot.sav" ]; then canary="$play_root/Save/ZOLT$slot.sav"; break; fi
done
if [ -n "$canary" ]; then
  # A header whose play time is 0 reads as an empty slot, should one be left.
  { head -c 16 /dev/zero; printf 'test canary'; head -c 39989 /dev/zero; } >"$canary"
  canary_sum=$(sha256sum <"$canary")
  trap 'rm -f "$canary"' EXIT
fi
play_root_before=$(play_root_listing)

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
  start_xvfb "$results" "$canary"
  echo "render tests on DISPLAY=$DISPLAY"
  # The whole adventure played by pointer and keys fights as a player does
  # and may lose in the forest: it runs on its own (bash tools/play-test.sh).
  run_ctest --test-dir build -L render -E AdventurePlayRenderTest --output-on-failure
fi

echo "== fuzzing every reader of outside files"
# A fixed seed makes this stage repeatable from the committed seeds; longer
# runs with fresh seeds (bash tools/fuzz.sh 600) are how new faults are found.
ZOLT_FUZZ_SEED=${ZOLT_FUZZ_SEED:-1} bash tools/fuzz.sh "${ZOLT_FUZZ_SECONDS:-20}"

echo "== the play data root"
if [ -n "$canary" ] && { [ ! -f "$canary" ] || [ "$(sha256sum <"$canary")" != "$canary_sum" ]; }; then
  echo "a test wrote over or removed the canary save $canary"
  exit 1
fi
if [ "$(play_root_listing)" != "$play_root_before" ]; then
  echo "tests wrote into $play_root (before <, after >):"
  diff <(echo "$play_root_before") <(play_root_listing) || true
  exit 1
fi
echo "untouched"

# One closing line for all the test runs above (a failed run has already
# ended the script with its status).
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$results"
rm -f "$results"
