#!/usr/bin/env bash
# Builds the program and the sample game's data root (no tests, no
# benchmarks), then runs the game from the data root's bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZOLT_BUILD_DIR:-build}
ZOLT_BUILD_TARGETS="zolt sample_data" bash tools/build.sh
cd "$BUILD_DIR/gamedata/bin"
exec "../../game/flow/zolt"
