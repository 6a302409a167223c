#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each from its committed seed corpus for
# ORVANEX_FUZZ_SECONDS seconds (30 by default). A crash or a broken property
# fails the run, and so does an input that takes more than a minute (a hang);
# the input that caused it is kept in fuzz/artifacts/.
#   ORVANEX_FUZZ_SECONDS=600 scripts/fuzz.sh      ten minutes per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ORVANEX_FUZZ_SECONDS:-30}

scripts/install-deps.sh fuzz

CXX=clang++ cmake -S . -B build-fuzz -DORVANEX_FUZZ=ON -DORVANEX_TESTS=OFF -DORVANEX_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

mkdir -p fuzz/artifacts
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-fuzz-corpus-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The targets' own scratch folders go in there too.
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
status=0
for target in reply_scan user_names control_file bulletins command_line text_reader bridge_request \
              bridge_queue; do
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  mkdir -p "$scratch/$target"
  log="$scratch/$target.log"
  if build-fuzz/${target}_fuzz "$scratch/$target" fuzz/corpus/$target \
       -max_total_time="$seconds" -timeout=60 -artifact_prefix="$PWD/fuzz/artifacts/${target}-" \
       -print_final_stats=1 >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
    echo "fuzz $target: ${seconds}s, ${runs:-?} inputs, ${cov:-cov: ?}"
  else
    echo "fuzz $target: FAILED (input kept in fuzz/artifacts/)"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
