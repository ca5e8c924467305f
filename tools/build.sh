#!/usr/bin/env bash
# Configures and builds ZOLT into build/ (or $ZOLT_BUILD_DIR), with the
# sample game's data root in build/gamedata. Arguments go to the configure
# step; ZOLT_BUILD_TARGETS="a b" builds only those targets (and what they
# need), ZOLT_BUILD_JOBS the number of jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZOLT_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
targets=()
for target in ${ZOLT_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" -j "${ZOLT_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
