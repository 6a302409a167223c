#!/usr/bin/env bash
# Builds Orvanex and runs its benchmark: each case against the cost of moving
# the same bytes with cp or cat, as whole processes, with peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target orvanex >/dev/null
exec python3 bench/run.py --build build "$@"
