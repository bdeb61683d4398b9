#!/bin/sh
# Builds the benchmarks in Release (in build-bench next to the sources) and runs them: showing 100,000
# found lines, printing them as a summary, the archive scans against grep, ripgrep and dd (the read limit),
# foliarium-cli's search and check of the same year, the workbook export, the citation export against the
# CSV one, the CSV import against the CSV export, saving a card over with and without its journal entry,
# the copy of an attachment against cp, and the verified backup of a program folder against cp -a and sync.
# Arguments go to bench_search: [article cards] [author cards] [years], e.g. "bench/run.sh 10000 5000 3"
# for a quick run. The full run writes about 1.6 GB into the temporary folder, and then, for the search
# over every year, ten more yearly archives of the same size (about 7.6 GB, removed after); pass fewer
# years (or 0) as the third argument where the disk is short.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIARIUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target bench_search bench_searchlist bench_report bench_export bench_attach bench_save bench_backup bench_citations bench_import
# The list first (its lines are made up), then the scans, which end with the comparisons.
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_searchlist"
# The printed summary of 100,000 lines (its peak memory measured in a process of its own).
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_report"
"$root/build-bench/bench/bench_search" "$@"
# The workbook export of a yearly articles archive (as many cards as the scans; 100,000 unless told).
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/bench_export" ${1:+"$1"}
# foliarium-cli export of the same year as CSL-JSON against CSV (export_csljson_vs_csv).
"$root/build-bench/bench/bench_citations" ${1:+"$1"}
# foliarium-cli import of the same year's CSV into an empty folder against its export (import_vs_export).
"$root/build-bench/bench/bench_import" ${1:+"$1"}
# Saving author cards over in place, with the journal entry and as before it (2 x 30 MB of archives).
"$root/build-bench/bench/bench_save"
# The copy of a 1 GB attachment against cp (writes 2 GB into the temporary folder, removed after).
"$root/build-bench/bench/bench_attach"
# The verified backup of a made-up program folder (about 0.7 GB, written twice a round) against cp -a and sync.
"$root/build-bench/bench/bench_backup"
