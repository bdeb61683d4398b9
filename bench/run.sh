#!/bin/sh
# Builds the benchmarks in Release (in build-bench next to the sources) and runs them: showing 100,000
# found lines, printing them as a summary, the archive scans against grep, ripgrep and dd (the read limit),
# foliarium-cli's search and check of the same year, the workbook export, and the copy of an attachment
# against cp.
# Arguments go to bench_search: [article cards] [author cards] [years], e.g. "bench/run.sh 10000 5000 3"
# for a quick run. The full run writes about 1.6 GB into the temporary folder, and then, for the search
# over every year, ten more yearly archives of the same size (about 7.6 GB, removed after); pass fewer
# years (or 0) as the third argument where the disk is short.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIARIUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target bench_search bench_searchlist bench_report bench_export bench_attach
# The list first (its lines are made up), then the scans, which end with the comparisons.
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_searchlist"
# The printed summary of 100,000 lines (its peak memory measured in a process of its own).
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_report"
"$root/build-bench/bench/bench_search" "$@"
# The workbook export of a yearly articles archive (as many cards as the scans; 100,000 unless told).
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_export" ${1:+"$1"}
# The copy of a 1 GB attachment against cp (writes 2 GB into the temporary folder, removed after).
"$root/build-bench/bench/bench_attach"
