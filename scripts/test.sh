#!/usr/bin/env bash
# Builds Orvanex and runs every test, in stages: the tests; the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer; the Windows
# builds, 64-bit and 32-bit, tested under wine; a bounded fuzz run of every
# input the program parses. Every build treats a compiler warning as an
# error (ORVANEX_WERROR). Installs what a fresh Debian machine lacks first.
# Every stage runs, and the last line counts the tests of them all:
# "N passed, M failed"; the command fails when any stage did. A program of the
# build still running after a stage's tests (see scripts/end-leftovers.sh) is
# named, ended and counted as one failure of that stage.
set -uo pipefail
cd "$(dirname "$0")/.."

logs=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-test-XXXXXX")
trap 'rm -rf "$logs"' EXIT
passed=0
failed=0
status=0
jobs=$(nproc 2>/dev/null || echo 2)
export jobs

# The stage running now, in its session; Ctrl-C (which reaches only this
# script's group) ends it and what it left, then this script.
running_session=
interrupted() {
  if [ -n "$running_session" ]; then
    kill -TERM -- "-$running_session" 2>/dev/null
    scripts/end-leftovers.sh "$running_session" >/dev/null
  fi
  echo "test: interrupted"
  exit 130
}
trap interrupted INT TERM

# stage NAME COMMAND...: runs the command with its output shown and kept, then
# counts what it reports (ctest's summary, GoogleTest's under wine, the fuzz
# targets); a failing stage that reports nothing counts as one failure. The
# command runs in a session of its own, so that the programs its tests leave
# running are told from every other program on the machine: those of the
# build are ended after it, and count as one more failure.
stage() {
  local name=$1 log="$logs/$1.log" rc
  shift
  echo "=== $name"
  rm -f "$logs/session" "$logs/rc"
  # The output goes through tee, which a program left running may keep open:
  # the stage's end is its leader's, and tee ends once the leftovers are
  # ended. The stage runs in the background, so that Ctrl-C is heard while it
  # runs; its leader writes the session's id (its own) first, its exit code
  # last.
  local out teeing leader
  exec {out}> >(tee "$log")
  teeing=$!
  setsid -w bash -c 'dir=$1; shift; echo "$$" >"$dir/session"; "$@"; echo "$?" >"$dir/rc"' \
    stage "$logs" "$@" >&"$out" 2>&1 &
  leader=$!
  exec {out}>&-
  until [ -s "$logs/session" ] || ! kill -0 "$leader" 2>/dev/null; do sleep 0.1; done
  running_session=$(cat "$logs/session" 2>/dev/null)
  wait "$leader"
  rc=$(cat "$logs/rc" 2>/dev/null || echo 1)
  local left=0
  [ -z "$running_session" ] || scripts/end-leftovers.sh "$running_session" >"$logs/left" || left=1
  running_session=
  wait "$teeing"
  cat "$logs/left" 2>/dev/null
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
  if [ "$left" -ne 0 ]; then
    echo "test: FAILED: the $name stage left programs of the build running (ended now; named above)"
    status=1
    f=$((f + 1))
  fi
  passed=$((passed + p))
  failed=$((failed + f))
}

tests() {
  cmake -S . -B "$1" -DORVANEX_WERROR=ON "${@:2}" >/dev/null && cmake --build "$1" -j "$jobs" &&
    ctest --test-dir "$1" --output-on-failure -j "$jobs"
}
export -f tests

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
