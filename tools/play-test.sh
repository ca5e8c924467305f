#!/usr/bin/env bash
# Plays the sample adventure through the program by pointer and keys under a
# virtual X server of its own (the build of tools/test.sh, made if missing);
# its screenshots stay in build/tests/game/flow/adventure_*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "${ZOLT_BUILD_JOBS:-$(nproc)}" --target game_flow_render_tests zolt sample_data
source tools/xvfb.sh
start_xvfb
# Straight from its folder, as the test command's runner starts it, but
# without that runner's 15-minute limit: a long fight in the forest may
# take more.
cd build/tests/game/flow
./game_flow_render_tests --gtest_filter='AdventurePlayRenderTest.*'
