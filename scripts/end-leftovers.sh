#!/usr/bin/env bash
# end-leftovers.sh SESSION
# Ends the programs of the build that are still running in the session
# SESSION (the session id, as ps shows it as SID): orvanex, orvanex-bridge,
# orvanex-inspect, the test builds orvanex-faulty and orvanex-inspect-faulty,
# orvanex_tests (each also as a .exe under wine) and dosbox. scripts/test.sh
# runs each stage in a session of its own and calls this after it, so that a
# program a test left running is found however it was started (a child the
# test's shell lost, a door in a process group of its own) and no program of
# another session, another checkout's tests among them, is touched.
# Prints a line for each program it finds, then ends them: SIGTERM, and
# SIGKILL for those still running five seconds later. Exits 1 when it found
# any, 0 when there were none.
set -uo pipefail
[ $# -eq 1 ] && [[ $1 =~ ^[0-9]+$ ]] || { echo "usage: end-leftovers.sh SESSION-ID" >&2; exit 2; }
session=$1

# A program's name as the system keeps it (/proc/PID/comm): 15 bytes at most.
names=()
for program in orvanex orvanex-bridge orvanex-inspect orvanex-faulty orvanex-inspect-faulty \
               orvanex_tests dosbox; do
  names+=("${program:0:15}")
  [ "$program" = dosbox ] || names+=("$(printf '%.15s' "$program.exe")")
done

is_build_program() {
  local name
  for name in "${names[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}

# stat_of PID: sets `fields` to the fields of /proc/PID/stat after the name
# (which may hold blanks and brackets): fields[0] is the state, fields[3] the
# session.
stat_of() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -r -a fields <<<"${line##*) }"
}

# running PID: the process is there and not a zombie waiting to be reaped.
running() {
  stat_of "$1" || return 1
  [ "${fields[0]}" != Z ] && [ "${fields[0]}" != X ]
}

found=()
for dir in /proc/[0-9]*; do
  pid=${dir#/proc/}
  [ "$pid" != "$$" ] || continue
  running "$pid" || continue
  [ "${fields[3]}" = "$session" ] || continue
  { read -r name <"$dir/comm"; } 2>/dev/null || continue
  is_build_program "$name" || continue
  line=$(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null)
  echo "end-leftovers: $name (pid $pid) still running: ${line% }"
  found+=("$pid")
done
[ ${#found[@]} -gt 0 ] || exit 0

for pid in "${found[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${found[@]}"; do
  for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
  if running "$pid"; then
    echo "end-leftovers: pid $pid did not end on SIGTERM; killed"
    kill -KILL "$pid" 2>/dev/null || true
  fi
done
exit 1
