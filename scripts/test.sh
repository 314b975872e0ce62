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

# Configures and builds one configuration; a failure is remembered (its tests are then not run)
# and the script goes on to the next configuration, so the summary below always prints.
build() { # <name> <build folder> <target or ""> <cmake options...>
  local name=$1 dir=$2 target=$3; shift 3
  if ! cmake -S . -B "$dir" "$@" || ! cmake --build "$dir" ${target:+--target "$target"} -j"$jobs"; then
    status=1
    failed+=("$name: the build failed, its tests did not run")
    return 1
  fi
}

# ctest ends with an error when a label or filter matches no test: a stage that ran nothing fails.
ctest_run=(ctest --output-on-failure --no-tests=error -j"$jobs")

stage "Release build"
if build "Release build" build "" -DCMAKE_BUILD_TYPE=Release $unity; then
  stage "Release tests"
  tests build "Release tests" "${ctest_run[@]}"
fi

stage "ASan+UBSan build"
if build "ASan+UBSan build" build-asan sanitize_tests -DCMAKE_BUILD_TYPE=Release -DVY_SANITIZE=ON \
    -DVY_BUILD_BENCH=OFF $unity; then
  stage "ASan+UBSan tests"
  tests build-asan "ASan+UBSan tests" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "${ctest_run[@]}" -L sanitize
fi

# ThreadSanitizer: only the targets of tsan_tests (label "tsan"). Races found inside Mesa's
# software driver are suppressed (the reason is in scripts/tsan.supp).
stage "ThreadSanitizer build"
if build "ThreadSanitizer build" build-tsan tsan_tests -DCMAKE_BUILD_TYPE=Release -DVY_TSAN=ON \
    -DVY_BUILD_BENCH=OFF $unity; then
  stage "ThreadSanitizer tests"
  tests build-tsan "ThreadSanitizer tests" \
    env TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" \
    "${ctest_run[@]}" -L tsan
fi

stage "done"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed:"
  printf '%s\n' "${failed[@]}"
fi
exit $status
