#!/usr/bin/env bash
# Configures and builds ZOLT into build/ (or $ZOLT_BUILD_DIR), with the
# sample game's data root in build/gamedata.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZOLT_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" -j "${ZOLT_BUILD_JOBS:-$(nproc)}"
