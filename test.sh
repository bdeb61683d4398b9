#!/usr/bin/env bash
# Builds Foliarium with its tests and runs them all: once normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

jobs=2
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/debug -j$jobs
(cd build/debug && ctest --output-on-failure -j$jobs)
# Installed as a Debian desktop program: package, desktop entry, metadata, launcher (from build/debug)
bash scripts/check_package.sh build/debug

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIARIUM_SANITIZE=ON -DFOLIARIUM_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitize -j$jobs
(cd build/sanitize && ctest --output-on-failure -j$jobs)

# The readers and writers of the core under libFuzzer, each for 30 seconds; any finding fails.
bash fuzz/run.sh 30
