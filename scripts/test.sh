#!/usr/bin/env bash
# Builds Orvanex and runs every test, in stages: the tests; the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer; the Windows
# builds, 64-bit and 32-bit, tested under wine; a bounded fuzz run of every
# input the program parses. Installs what a fresh Debian machine lacks first.
# Every stage runs, and the last line counts the tests of them all:
# "N passed, M failed"; the command fails when any stage did.
set -uo pipefail
cd "$(dirname "$0")/.."

logs=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-test-XXXXXX")
trap 'rm -rf "$logs"' EXIT
passed=0
failed=0
status=0
jobs=$(nproc 2>/dev/null || echo 2)

# stage NAME COMMAND...: runs the command with its output shown and kept, then
# counts what it reports (ctest's summary, GoogleTest's under wine, the fuzz
# targets); a failing stage that reports nothing counts as one failure.
stage() {
  local name=$1 log="$logs/$1.log" rc
  shift
  echo "=== $name"
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  local p=0 f=0 line
  while IFS= read -r line; do
    if [[ $line =~ tests\ passed,\ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
      # ctest; under wine its one test is the whole suite, counted below instead
      if ! grep -Eq '^([0-9]+: )?\[==========\] .* ran\.' "$log"; then
        f=$((f + BASH_REMATCH[1]))
        p=$((p + BASH_REMATCH[2] - BASH_REMATCH[1]))
      fi
    elif [[ $line =~ ^([0-9]+:\ )?\[\ \ PASSED\ \ \]\ ([0-9]+)\ test ]]; then
      p=$((p + BASH_REMATCH[2]))
    elif [[ $line =~ ^([0-9]+:\ )?\[\ \ FAILED\ \ \]\ ([0-9]+)\ test ]]; then
      f=$((f + BASH_REMATCH[2]))
    elif [[ $line =~ ^fuzz\ [a-z_]+:\ FAILED ]]; then
      f=$((f + 1))
    elif [[ $line =~ ^fuzz\ [a-z_]+:\  ]]; then
      p=$((p + 1))
    elif [[ $line =~ ^windows\ win(32|64):\  ]]; then
      p=$((p + 1))  # the zip and the sample board on both builds
    fi
  done <"$log"
  if [ "$rc" -ne 0 ]; then
    status=1
    [ "$f" -gt 0 ] || f=1
  fi
  passed=$((passed + p))
  failed=$((failed + f))
}

tests() {
  cmake -S . -B "$1" "${@:2}" >/dev/null && cmake --build "$1" -j "$jobs" &&
    ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

if scripts/install-deps.sh windows64 windows32 fuzz; then
  stage tests tests build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage sanitizers tests build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORVANEX_SANITIZE=ON
  # The Windows builds run their whole suite as one program under wine; its
  # GoogleTest output is shown, so that each test is counted.
  stage windows scripts/test-windows.sh
  stage fuzz scripts/fuzz.sh
else
  echo "test: the packages the tests need could not be installed"
  status=1
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
exit $status
