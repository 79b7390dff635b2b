#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the full build with ctest, then the client and
# every test again under AddressSanitizer + UndefinedBehaviorSanitizer, the core tests under ThreadSanitizer,
# then the fuzz targets for a short fixed number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/setup.sh

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

step() { printf '\n=== %s ===\n' "$*"; }

step "Build (Release: client, tests, benchmarks, tools)"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/ci -j "$JOBS"

step "All tests"
(cd build/ci && ctest -j "$JOBS" --timeout 300)

step "Client, tools and every test under AddressSanitizer + UndefinedBehaviorSanitizer"
# Unoptimised: on two cores it builds in little over half the time of -O1 and its tests take only a quarter
# longer, and the reports keep every frame. The install test is left out: it checks the installed files and
# the package, which this build would only repeat with the sanitizer runtimes among the package's dependencies.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQARNIS_BENCH=OFF -DQARNIS_SANITIZE=address,undefined
cmake --build build/asan -j "$JOBS"
# The tests' environment adds the leak suppressions of tests/lsan.supp.
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j "$JOBS" --timeout 300 -LE install)

step "Core tests under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQARNIS_WITH_UI=OFF -DQARNIS_BENCH=OFF \
  -DQARNIS_SANITIZE=thread
cmake --build build/tsan -j "$JOBS"
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$ROOT/tests/tsan.supp" ctest -j "$JOBS" --timeout 300)

step "Fuzz targets (libFuzzer, fixed number of runs)"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DQARNIS_WITH_UI=OFF \
  -DQARNIS_BENCH=OFF -DQARNIS_FUZZ=ON
cmake --build build/fuzz -j "$JOBS"
(cd build/fuzz && ctest -L fuzz -j "$JOBS" --timeout 300)

step "Done"
