#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
# An existing build tree is not configured again: the build itself reconfigures when a CMake
# file changed.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build -j"$(nproc)" --target vyrdan-annals
exec ./build/app/vyrdan-annals "$@"
