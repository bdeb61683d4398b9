#!/bin/sh
# Builds the benchmarks in Release (in build-bench next to the sources) and runs the search benchmark.
# Arguments go to bench_search: [article cards] [author cards], e.g. "bench/run.sh 10000 5000" for a
# quick run. The full run writes about 1.6 GB into the temporary folder.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIARIUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target bench_search
"$root/build-bench/bench/bench_search" "$@"
