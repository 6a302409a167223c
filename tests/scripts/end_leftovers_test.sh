#!/usr/bin/env bash
# scripts/end-leftovers.sh ends the build's programs that a stage left running
# in its session, and nothing else: a stand-in orvanex-bridge (a copy of
# sleep by that name) in a session of its own is named and ended; a program
# of another name in that session, and an orvanex-bridge of another session,
# keep running. A second look finds nothing.
set -euo pipefail
source=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-leftovers-XXXXXX")
pids=()
trap 'exec 2>/dev/null; for p in "${pids[@]}"; do kill -KILL "$p" || true; done; wait || true; rm -rf "$scratch"' EXIT
fail() { echo "end leftovers: $*" >&2; exit 1; }

command -v setsid >/dev/null 2>&1 || fail "setsid is not installed"
sleep_program=$(command -v sleep)
cp "$sleep_program" "$scratch/orvanex-bridge"
cp "$sleep_program" "$scratch/lookalike"

# state PID: the process's state (R, S, ... Z for one ended and not reaped), or
# "gone".
state() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo gone; return; }
  stat=${stat##*) }
  echo "${stat%% *}"
}
alive() { case $(state "$1") in gone | Z | X) return 1 ;; esac; }

# A session of its own, as a stage's: its leader writes its id, then starts
# the bridge in the background and becomes the look-alike.
setsid bash -c 'echo "$$" >"$1/session"; "$1/orvanex-bridge" 1000 & echo "$!" >"$1/bridge"; exec "$1/lookalike" 1000' \
  _ "$scratch" &
pids+=($!)
# This test's own session: an orvanex-bridge that is not the stage's.
"$scratch/orvanex-bridge" 1000 &
outside=$!
pids+=("$outside")
for _ in $(seq 100); do [ -s "$scratch/bridge" ] && break; sleep 0.1; done
[ -s "$scratch/bridge" ] || fail "the session never started"
session=$(cat "$scratch/session") bridge=$(cat "$scratch/bridge") lookalike=${pids[0]}
pids+=("$bridge")

rc=0
"$source/scripts/end-leftovers.sh" "$session" >"$scratch/out" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "exit $rc, not 1, with a leftover: $(cat "$scratch/out")"
grep -qx "end-leftovers: orvanex-bridge (pid $bridge) still running: $scratch/orvanex-bridge 1000" \
  "$scratch/out" || fail "the leftover is not named: $(cat "$scratch/out")"
[ "$(wc -l <"$scratch/out")" -eq 1 ] || fail "said more than the leftover: $(cat "$scratch/out")"
alive "$bridge" && fail "the leftover still runs"
alive "$lookalike" || fail "a program of another name was ended"
alive "$outside" || fail "an orvanex-bridge of another session was ended"

rc=0
"$source/scripts/end-leftovers.sh" "$session" >"$scratch/out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] && [ ! -s "$scratch/out" ] || fail "a second look: exit $rc: $(cat "$scratch/out")"
echo "end leftovers: the stage's leftover ended, the rest left alone"
