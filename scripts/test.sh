#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build's whole suite, then the ASan+UBSan build
# of the foundation and core tests (label "sanitize").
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

exit $status
