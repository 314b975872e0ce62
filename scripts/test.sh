#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build's whole suite, then the ASan+UBSan build
# of the foundation and core tests (label "sanitize"), then the ThreadSanitizer build of the
# thread stress tests (label "tsan").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
status=0
(cd build && ctest --output-on-failure -j"$jobs") || status=1

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DVY_SANITIZE=ON -DVY_BUILD_BENCH=OFF
cmake --build build-asan --target sanitize_tests -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -L sanitize --output-on-failure -j"$jobs") || status=1

# ThreadSanitizer: only the targets of tsan_tests (label "tsan").
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DVY_TSAN=ON -DVY_BUILD_BENCH=OFF
cmake --build build-tsan --target tsan_tests -j"$jobs"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest -L tsan --output-on-failure -j"$jobs") || status=1

exit $status
