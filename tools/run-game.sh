#!/usr/bin/env bash
# Builds ZOLT and its sample game, then runs the game from the data root's bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
BUILD_DIR=${ZOLT_BUILD_DIR:-build}
cd "$BUILD_DIR/gamedata/bin"
exec "../../game/flow/zolt"
