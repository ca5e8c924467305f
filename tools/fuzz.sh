#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each of them for the
# given number of seconds (default 30), several at once. Their corpora grow
# in build-fuzz/corpus/<target>; crashes are written to build-fuzz/crashes/.
# ZOLT_FUZZ_SEED fixes libFuzzer's random seed (0, the default, draws one), so
# that a run from the same corpus can be repeated.
#   bash tools/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
shift || true
JOBS=${ZOLT_BUILD_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLT_BUILD_FUZZ=ON -DZOLT_BUILD_TESTS=OFF -DZOLT_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz_all
mkdir -p build-fuzz/crashes build-fuzz/logs

run_one() {
  local name=$1 program=$2 seeds=$3 seed_dir=$4 secs=$5
  local corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  [ "$seeds" = "-" ] || "$seeds" "$corpus" >/dev/null
  [ "$seed_dir" = "-" ] || cp -n "$seed_dir"/* "$corpus"/ 2>/dev/null || true
  if UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
     LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp \
     "$program" -seed="${ZOLT_FUZZ_SEED:-0}" -max_total_time="$secs" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
       -artifact_prefix=build-fuzz/crashes/"$name"- "$corpus" >build-fuzz/logs/"$name".log 2>&1; then
    echo "fuzz $name: ok ($(grep -c . <(ls "$corpus")) inputs in the corpus)"
  else
    echo "fuzz $name: FAILED"; tail -n 60 build-fuzz/logs/"$name".log; return 1
  fi
}
export -f run_one

targets=()
while read -r name program seeds seed_dir; do
  [ -n "$name" ] || continue
  if [ "$#" -gt 0 ]; then
    case " $* " in *" $name "*) ;; *) continue ;; esac
  fi
  targets+=("$name $program $seeds $seed_dir")
done < build-fuzz/fuzz_targets.txt
echo "fuzzing ${#targets[@]} target(s) for ${SECONDS_EACH} s each"
printf '%s\n' "${targets[@]}" |
  ZOLT_FUZZ_SEED=${ZOLT_FUZZ_SEED:-0} xargs -P "$JOBS" -I{} bash -c 'run_one $1 $2 $3 $4 '"$SECONDS_EACH" _ {}
