#!/usr/bin/env bash
# The run command builds what the game needs, the program and the sample
# data, and none of the tests or benchmarks: the targets it names, asked of
# the build tree's ninja, plan the program's link and no object of tests/ or
# bench/.
set -euo pipefail
source_root=$1
build=$2
targets=$(sed -n 's/.*ZOLT_BUILD_TARGETS="\([^"]*\)".*/\1/p' "$source_root/tools/run-game.sh")
if [ -z "$targets" ]; then
  echo "tools/run-game.sh builds every target"
  exit 1
fi
# shellcheck disable=SC2086  # the target names are separate words
plan=$(ninja -C "$build" -t commands $targets)
if ! grep -q -- "-o game/flow/zolt\b" <<<"$plan"; then
  echo "the targets \"$targets\" do not build the program"
  exit 1
fi
if grep -E -o -- "-o (tests|bench)/[^ ]*" <<<"$plan" | head -5 | grep .; then
  echo "the targets \"$targets\" build tests or benchmarks (above)"
  exit 1
fi
grep -q "gamedata/.stamp" <<<"$plan" || { echo "the targets \"$targets\" do not write the sample data"; exit 1; }
echo "run-game builds: $targets"
