#!/usr/bin/env bash
# Builds Orvanex and runs every test, then builds and runs them once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, then cross-builds and
# tests the Windows build under wine, then fuzzes each input the program
# parses for a bounded time. Installs what a fresh Debian machine lacks
# (compiler, CMake, GoogleTest, Python, mingw-w64, wine, clang) first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORVANEX_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The Windows build, tested under wine.
scripts/test-windows.sh

# A bounded fuzz run of every input the program parses (ORVANEX_FUZZ_SECONDS
# per target, 30 by default).
scripts/fuzz.sh
