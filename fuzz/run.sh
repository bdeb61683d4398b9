#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for SECONDS, starting from its seed inputs in fuzz/corpus/<target>/.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default: 30 seconds, every fuzz_*.cpp)
# Any finding (a crash, a sanitizer report, a broken property, an input that hangs) fails the run;
# the input that shows it is kept in build/fuzz/findings/ and should become a regular test.
# Inputs the fuzzer finds interesting meanwhile grow in build/fuzz/corpus/, never in the seeds.
set -euo pipefail
seconds=${1:-30}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in "$root"/fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

# The longest input: enough for a few whole cards where cards are read.
maxLen() {
    case $1 in
    fuzz_cards) echo 40000 ;;
    fuzz_matcher) echo 20000 ;;
    *) echo 8192 ;;
    esac
}

mkdir -p "$build/findings"
failed=0
printf '%-16s %12s  %s\n' target executions result
for target in "${targets[@]}"; do
    work=$build/corpus/$target
    log=$build/$target.log
    mkdir -p "$work"
    status=0
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/$target" -max_total_time="$seconds" -max_len="$(maxLen "$target")" -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        printf '%-16s %12s  %s\n' "$target" "${runs:-?}" "no findings"
    else
        failed=1
        printf '%-16s %12s  %s\n' "$target" "${runs:-?}" "FINDING (exit $status), log: $log"
        tail -n 40 "$log"
    fi
done
exit $failed
