#!/usr/bin/env bash
# Builds the benchmarks (into build/, or $ZOLT_BUILD_DIR), runs them under
# a virtual X server of their own with OpenAL Soft's null device, so the
# benchmarks of the running program have a display and need no sound card,
# and prints one table of every result: the time per iteration, the median
# and 99th percentile where a benchmark counts them, vs_plain (our rate over
# the plain library's, paired in the same run) where it has a peer, and the
# error of a benchmark that could not run. Each program's own output is kept
# in $ZOLT_BENCH_OUT (a temporary folder unless set), with its JSON results.
#
#   bash tools/bench.sh                          every benchmark program
#   bash tools/bench.sh game_frame_bench         the named programs only
#   bash tools/bench.sh game_frame_bench --benchmark_filter=Village
#                                                arguments from the first
#                                                "--" option on go to each
#
# ZOLT_XVFB_RESET=1 runs them under an X server that resets whenever its
# last client leaves (as xvfb-run's does): every benchmark runs under either.
# The tests (tools/test.sh) build the benchmarks but never run them. The
# status is 1 when a benchmark ended with an error.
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

out=${ZOLT_BENCH_OUT:-$(mktemp -d)}
mkdir -p "$out"
source tools/xvfb.sh
start_xvfb

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
for program in "${programs[@]}"; do
  echo "== $program"
  # A program that stops (a crash) is a result too: the table says so.
  if ! "$BUILD_DIR/bench/$program" --benchmark_out="$out/$program.json" --benchmark_out_format=json "$@" \
      >"$out/$program.txt" 2>&1; then
    echo "$program ended with an error; see $out/$program.txt"
  fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "output: $out"

python3 - "$out" "${programs[@]}" <<'EOF'
import json, os, sys

out, programs = sys.argv[1], sys.argv[2:]
shown = ("median_ms", "p99_ms", "median_us", "p99_us", "vs_plain")
rows, errors = [], 0
for program in programs:
    path = os.path.join(out, program + ".json")
    try:
        with open(path) as f:
            results = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        rows.append((program, "(no results)", "", "", "", "", "", "", "did not run to its end"))
        errors += 1
        continue
    for r in results:
        if r.get("run_type") == "aggregate":
            continue
        error = r.get("error_message", "") if r.get("error_occurred") else ""
        errors += bool(error)
        time = "" if error else "%.4g %s" % (r.get("real_time", 0), r.get("time_unit", ""))
        cells = ["" if error or k not in r else "%.4g" % r[k] for k in shown]
        rows.append((program, r.get("name", ""), time, *cells, error))
head = ("program", "benchmark", "time", *shown, "error")
widths = [max(len(str(row[i])) for row in rows + [head]) for i in range(len(head))]
for row in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
sys.exit(1 if errors else 0)
EOF
