#!/usr/bin/env bash
# Builds Orvanex and runs its benchmark: each case against the cost of moving
# the same bytes with cp or cat, as whole processes, with peak memory; and
# the round trip through orvanex-bridge against the door run directly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target orvanex orvanex-bridge >/dev/null
exec python3 bench/run.py --build build "$@"
