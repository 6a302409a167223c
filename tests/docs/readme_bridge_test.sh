#!/usr/bin/env bash
# Runs the README's lines for the bridge on the Linux host (the indented block
# that ends with "orvanex-bridge QUEUE") as written, on a copy of the sample
# board as the board's drive C:, and hands it requests as ORVANEX.COM writes
# them: packet mode, then reply mode. The system's folders the lines name
# (/srv, /etc) are taken inside a scratch folder; orvanex-bridge is the built
# one, beside the built door. Each answer must be the door's console of the
# same run made directly, and the log the lines name must hold both runs.
# Then the README's board of two nodes on the same drive, below.
# The shell that runs the lines becomes the bridge (its last line is run with
# exec), so that the bridge itself is what the test stops, and waits for.
set -euo pipefail
bin=$(cd "$1" && pwd)
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-readme-bridge-XXXXXX")
bridge=
# stop_bridge: SIGTERM, as systemctl stop sends it, and the wait for its end;
# a bridge that does not end on it is killed, so that none is left running.
stop_bridge() {
  [ -n "$bridge" ] || return 0
  local pid=$bridge rc=0
  bridge=
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
  fi
  wait "$pid" || rc=$?
  return "$rc"
}
trap 'stop_bridge || true; rm -rf "$scratch"' EXIT
fail() { echo "readme bridge: $*" >&2; exit 1; }

# The block, without the README's indentation.
awk '
  /^    / { block = block substr($0, 5) "\n"; next }
  { if (block ~ /\norvanex-bridge [^\n]*\n$/) { printf "%s", block; exit } block = "" }
' "$source/README.md" >"$scratch/lines.sh"
grep -q '^orvanex-bridge ' "$scratch/lines.sh" || fail "the README shows no lines that start the bridge"

root="$scratch/root" direct="$scratch/direct"
mkdir -p "$root/srv/bbs" "$root/etc/orvanex" "$root/bin"
for board in "$root/srv/bbs/drive_c" "$direct"; do
  cp -r "$source/examples/board/." "$board"
done
cp "$source/examples/board/BIN/orvanex.CFG" "$root/etc/orvanex/orvanex.CFG"
cp "$bin/orvanex" "$bin/orvanex-bridge" "$root/bin/"
sed -e "s#/srv/#$root/srv/#g" -e "s#/etc/#$root/etc/#g" -e 's#^orvanex-bridge #exec orvanex-bridge #' \
  "$scratch/lines.sh" >"$scratch/here.sh"
queue=$(sed -n 's/^exec orvanex-bridge \(.*\)$/\1/p' "$scratch/here.sh")
log=$(sed -n 's/^export ORVANEX_LOG=\([^ ]*\).*/\1/p' "$scratch/here.sh")
mkdir -p "$queue"
env -i HOME="$scratch" PATH="$root/bin:/usr/bin:/bin" sh "$scratch/here.sh" \
  >"$scratch/bridge.out" 2>"$scratch/bridge.err" &
bridge=$!

# stem FOLDER: the queue's name of the node folder FOLDER's requests, as
# ORVANEX.COM gives it: the CRC-32 of the folder's DOS name.
stem() { python3 -c 'import sys, zlib; print("%08X" % zlib.crc32(sys.argv[1].encode("latin-1")))' "$1"; }
# ask NAME FOLDER TAIL: a request as ORVANEX.COM writes it, from the node
# folder FOLDER (a DOS name), under the queue's name NAME, with the mark
# that its caller waits.
ask() {
  [ "$1" = "$(stem "$2")" ] || fail "$1 is not the name of $2's requests"
  printf 'ORVANEX WAITING %s-00000001\r\n' "$1" >"$queue/$1.WAI"
  printf 'ORVANEX REQUEST\r\nID %s-00000001\r\nWAIT 60\r\nFOLDER %s\r\nTAIL %s\r\n' "$1" "$2" "$3" \
    >"$queue/$1.TMP"
  mv "$queue/$1.TMP" "$queue/$1.REQ"
}
# answered NAME NODE-FOLDER TAIL DRIVE: the answer to NAME, once there, is the
# console of the door run directly with TAIL in NODE-FOLDER (a host folder)
# of the board whose drive C: is DRIVE.
answered() {
  local name=$1 node=$2 tail=$3 drive=$4
  for _ in $(seq 300); do [ -f "$queue/$name.ANS" ] && break; sleep 0.1; done
  [ -f "$queue/$name.ANS" ] || fail "no answer to $tail: $(cat "$scratch/bridge.err")"
  # shellcheck disable=SC2086  # the board's words, as DOS passes them
  (cd "$node" && ORVANEX_DRIVE_C="$drive" ORVANEX_CFG="$root/etc/orvanex/orvanex.CFG" \
    "$bin/orvanex" $tail >"$scratch/direct.out" 2>/dev/null)
  printf 'ORVANEX ANSWER %s-00000001\r\nEND exit 0\r\n\r\n' "$name" | cat - "$scratch/direct.out" \
    >"$scratch/expected"
  cmp -s "$queue/$name.ANS" "$scratch/expected" || fail "the answer to $tail is not the door's console"
  rm "$queue/$name.ANS" "$queue/$name.WAI"
}

for tail in 'C:\WORK\ C:\WORK\FILES.LST' 'C:\WORK\ C:\WORK\FILES.LST /I'; do
  ask 22236C76 'C:\NODE' "$tail"
  answered 22236C76 "$direct/NODE" "$tail" "$direct"
done
diff -r "$direct/WORK" "$root/srv/bbs/drive_c/WORK" >/dev/null || fail "the work folders differ"

# The README's board of two nodes, on the same drive: C:\PCB\NODE1 and
# C:\PCB\NODE2 with their work folders WORK1 and WORK2, the board's one
# PCBOARD.DAT in C:\PCB, linked into each node's folder by the README's lines
# (the indented block that begins "cd /srv/bbs/drive_c/PCB"). The one bridge
# serves both nodes' requests, written at the same time.
awk '
  /^    / { block = block substr($0, 5) "\n"; next }
  { if (block ~ /^cd \/srv\/bbs\/drive_c\/PCB\n/) { printf "%s", block; exit } block = "" }
' "$source/README.md" >"$scratch/links.sh"
grep -q '^ln -s ' "$scratch/links.sh" || fail "the README shows no lines that link PCBOARD.DAT"
for drive in "$root/srv/bbs/drive_c" "$direct"; do
  cp "$drive/NODE/PCBOARD.DAT" "$drive/PCB/PCBOARD.DAT"
  for n in 1 2; do
    mkdir "$drive/PCB/NODE$n"
    cp "$source/examples/board/NODE/PCBOARD.SYS" "$source/examples/board/NODE/USERS.SYS" "$drive/PCB/NODE$n/"
    cp -r "$source/examples/board/WORK" "$drive/PCB/WORK$n"
  done
  sed "s#/srv/bbs/drive_c#$drive#g" "$scratch/links.sh" | sh || fail "the README's links: $(cat "$scratch/links.sh")"
  for n in 1 2; do
    [ -L "$drive/PCB/NODE$n/PCBOARD.DAT" ] && cmp -s "$drive/PCB/NODE$n/PCBOARD.DAT" "$drive/PCB/PCBOARD.DAT" ||
      fail "the README's lines do not link the board's PCBOARD.DAT into NODE$n"
  done
done
for mode in '' ' /I'; do
  ask A7AACEB0 'C:\PCB\NODE1' "C:\\PCB\\WORK1\\ C:\\PCB\\WORK1\\FILES.LST$mode"
  ask 3EA39F0A 'C:\PCB\NODE2' "C:\\PCB\\WORK2\\ C:\\PCB\\WORK2\\FILES.LST$mode"
  answered A7AACEB0 "$direct/PCB/NODE1" "C:\\PCB\\WORK1\\ C:\\PCB\\WORK1\\FILES.LST$mode" "$direct"
  answered 3EA39F0A "$direct/PCB/NODE2" "C:\\PCB\\WORK2\\ C:\\PCB\\WORK2\\FILES.LST$mode" "$direct"
done
diff -r "$direct/PCB" "$root/srv/bbs/drive_c/PCB" >/dev/null || fail "the two nodes' folders differ"
grep -q 'DOOR.ID' "$root/srv/bbs/drive_c/PCB/WORK2/FILES.LST" || fail "node 2's packet lists no DOOR.ID"
rc=0
stop_bridge || rc=$?
[ "$rc" -eq 0 ] || fail "the bridge did not end with 0 on SIGTERM (exit $rc): $(cat "$scratch/bridge.err")"
[ -n "$log" ] && [ -f "$log" ] || fail "no log named, or none written"
grep -q ' packet JOHN Q PUBLIC: ' "$log" || fail "no packet line in the log: $(cat "$log")"
grep -q ' reply JOHN Q PUBLIC: ' "$log" || fail "no reply line in the log: $(cat "$log")"
for n in 1 2; do
  grep -qF "/PCB/NODE$n packet JOHN Q PUBLIC: CONTROL.DAT rewritten with 9 conferences" "$log" ||
    fail "no packet line of node $n in the log: $(cat "$log")"
  grep -qF "/PCB/NODE$n reply JOHN Q PUBLIC: C:\\PCB\\WORK$n\\DEMOBBS.MSG: ADD 2 done" "$log" ||
    fail "no reply line of node $n in the log: $(cat "$log")"
done
echo "readme bridge: the README's bridge served packet and reply mode on the sample board, and on its two nodes"
