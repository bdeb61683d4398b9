#!/bin/sh
# Builds the benchmarks in Release (in build-bench next to the sources) and runs the search benchmarks:
# showing 100,000 found lines, then the archive scans against grep, ripgrep and dd (the read limit), and
# foliarium-cli's search and check of the same year.
# Arguments go to bench_search: [article cards] [author cards], e.g. "bench/run.sh 10000 5000" for a
# quick run. The full run writes about 1.6 GB into the temporary folder.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIARIUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target bench_search bench_searchlist
# The list first (its lines are made up), then the scans, which end with the comparisons.
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_searchlist"
"$root/build-bench/bench/bench_search" "$@"
