#!/usr/bin/env bash
# Runs the README's lines for the bridge on the Linux host (the indented block
# that ends with "orvanex-bridge QUEUE") as written, on a copy of the sample
# board as the board's drive C:, and hands it requests as ORVANEX.COM writes
# them: packet mode, then reply mode. The system's folders the lines name
# (/srv, /etc) are taken inside a scratch folder; orvanex-bridge is the built
# one, beside the built door. Each answer must be the door's console of the
# same run made directly, and the log the lines name must hold both runs.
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

n=0
for tail in 'C:\WORK\ C:\WORK\FILES.LST' 'C:\WORK\ C:\WORK\FILES.LST /I'; do
  n=$((n + 1))
  id="0BADCAFE-0000000$n"
  printf 'ORVANEX REQUEST\r\nID %s\r\nWAIT 60\r\nFOLDER C:\\NODE\r\nTAIL %s\r\n' "$id" "$tail" \
    >"$queue/0BADCAFE.TMP"
  mv "$queue/0BADCAFE.TMP" "$queue/0BADCAFE.REQ"
  for _ in $(seq 300); do [ -f "$queue/0BADCAFE.ANS" ] && break; sleep 0.1; done
  [ -f "$queue/0BADCAFE.ANS" ] || fail "no answer to $tail: $(cat "$scratch/bridge.err")"
  # shellcheck disable=SC2086  # the board's words, as DOS passes them
  (cd "$direct/NODE" && ORVANEX_DRIVE_C="$direct" ORVANEX_CFG="$root/etc/orvanex/orvanex.CFG" \
    "$bin/orvanex" $tail >"$scratch/direct.out" 2>/dev/null)
  printf 'ORVANEX ANSWER %s\r\nEND exit 0\r\n\r\n' "$id" | cat - "$scratch/direct.out" >"$scratch/expected"
  cmp -s "$queue/0BADCAFE.ANS" "$scratch/expected" || fail "the answer to $tail is not the door's console"
  rm "$queue/0BADCAFE.ANS"
done
diff -r "$direct/WORK" "$root/srv/bbs/drive_c/WORK" >/dev/null || fail "the work folders differ"
rc=0
stop_bridge || rc=$?
[ "$rc" -eq 0 ] || fail "the bridge did not end with 0 on SIGTERM (exit $rc): $(cat "$scratch/bridge.err")"
[ -n "$log" ] && [ -f "$log" ] || fail "no log named, or none written"
grep -q ' packet JOHN Q PUBLIC: ' "$log" || fail "no packet line in the log: $(cat "$log")"
grep -q ' reply JOHN Q PUBLIC: ' "$log" || fail "no reply line in the log: $(cat "$log")"
echo "readme bridge: the README's bridge served packet and reply mode on the sample board"
