#!/usr/bin/env bash
# Builds the benchmarks (into build/, or $ZOLT_BUILD_DIR) and runs them under
# a virtual X server of their own with OpenAL Soft's null device, so the
# benchmarks of the running program have a display and need no sound card.
#
#   bash tools/bench.sh                          every benchmark program
#   bash tools/bench.sh game_frame_bench         the named programs only
#   bash tools/bench.sh game_frame_bench --benchmark_filter=Village
#                                                arguments from the first
#                                                "--" option on go to each
#
# The tests (tools/test.sh) build the benchmarks but never run them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZOLT_BUILD_DIR:-build}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

programs=()
while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do
  programs+=("$1")
  shift
done

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLT_BUILD_BENCH=ON >/dev/null
if [ ${#programs[@]} -eq 0 ]; then
  cmake --build "$BUILD_DIR" -j "${ZOLT_BUILD_JOBS:-$(nproc)}"
  for path in "$BUILD_DIR"/bench/*_bench; do programs+=("$(basename "$path")"); done
else
  cmake --build "$BUILD_DIR" -j "${ZOLT_BUILD_JOBS:-$(nproc)}" --target "${programs[@]}"
fi

source tools/xvfb.sh
start_xvfb

for program in "${programs[@]}"; do
  echo "== $program"
  "$BUILD_DIR/bench/$program" "$@"
done
