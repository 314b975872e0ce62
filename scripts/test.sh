#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build's whole suite, then the ASan+UBSan build
# of the tests a sanitizer can fail (label "sanitize"), then the ThreadSanitizer build of the
# threaded tests (label "tsan"). Each configuration builds once, only what its run needs, with its
# sources compiled in batches (VY_UNITY_BUILD); the sanitizer builds are -O1 with line tables.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
jobs=$(nproc)
unity=-DVY_UNITY_BUILD=ON
status=0

failed=()

stage() { echo "== $1 ($(date +%T))"; }

# Runs ctest in a build folder; a failing stage is remembered with the names of its failed tests,
# which are printed again at the end, below the last stage's own summary.
tests() {
  local dir=$1 name=$2; shift 2
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  if ! (cd "$dir" && "$@"); then
    status=1
    failed+=("$name:")
    if [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
      while IFS= read -r line; do failed+=("  ${line#*:}"); done < "$dir/Testing/Temporary/LastTestsFailed.log"
    fi
  fi
}

stage "Release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $unity
cmake --build build -j"$jobs"
stage "Release tests"
tests build "Release tests" ctest --output-on-failure -j"$jobs"

stage "ASan+UBSan build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DVY_SANITIZE=ON -DVY_BUILD_BENCH=OFF $unity
cmake --build build-asan --target sanitize_tests -j"$jobs"
stage "ASan+UBSan tests"
tests build-asan "ASan+UBSan tests" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -L sanitize --output-on-failure -j"$jobs"

# ThreadSanitizer: only the targets of tsan_tests (label "tsan"). Races found inside Mesa's
# software driver are suppressed (the reason is in scripts/tsan.supp).
stage "ThreadSanitizer build"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DVY_TSAN=ON -DVY_BUILD_BENCH=OFF $unity
cmake --build build-tsan --target tsan_tests -j"$jobs"
stage "ThreadSanitizer tests"
tests build-tsan "ThreadSanitizer tests" \
  env TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" \
  ctest -L tsan --output-on-failure -j"$jobs"

stage "done"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed:"
  printf '%s\n' "${failed[@]}"
fi
exit $status
