#!/usr/bin/env bash
# The sample board in DOSBox, headless, calling the door through ORVANEX.COM
# and orvanex-bridge, against the door run directly on the same board.
#   dosbox_test.sh BUILD-FOLDER SOURCE-FOLDER CASE
# CASE: modes      packet mode, then reply mode: the same console, files and times
#       no-bridge  no bridge running: the one line within the wait, nothing changed
#       taken-late a request taken by the bridge but answered after the wait: printed
#       outside    a node folder on a drive the bridge does not map: refused, and said
#       two-nodes  two DOSBox sessions, one node each, served together
#       long-refusal  an answer's header of the most bytes: printed; one byte more: not an answer
#       wait-words    ORVANEX_WAIT values that are not a wait: said, and the default waited
#       heartbeat     the waiting file: there, its line, written again while waiting, gone after
#       dead-asker    DOSBox killed while it waits, then the bridge: the request is not run
#       late-bridge   the bridge started while ORVANEX.COM waits: served as directly
#       full-disk     the queue on a full disk: "cannot write a request", at once (root only)
#       links         links planted at the node's NAME.WAI and NAME.TMP, and one put at NAME.WAI
#                  while it waits: the files they point to untouched, the door served
#       readme-nodes  the README's board of two nodes, with its batch files: one
#                  that runs from the node's folder, one that changes to it
# Exits 77 (skipped) when DOSBox or ORVANEX.COM (nasm) is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
case=$3

command -v dosbox >/dev/null 2>&1 || { echo "dosbox test: skipped, dosbox is not installed"; exit 77; }
[ -f "$build/ORVANEX.COM" ] || { echo "dosbox test: skipped, ORVANEX.COM was not built (nasm)"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-dosbox-XXXXXX")
bridge_pid='' stand_in_pid='' dosbox_pid='' late_pid='' small_disk=''
# Every program the test started ends with it, also when a check fails half
# way: the bridge, a stand-in bridge, and each DOSBox (its timeout, which
# passes the signal on to DOSBox), whose ids are kept in a file, as the
# two-nodes case starts them from subshells.
cleanup() {
  local pid pids=()
  for pid in "$bridge_pid" "$stand_in_pid" "$dosbox_pid" "$late_pid"; do
    [ -z "$pid" ] || pids+=("$pid")
  done
  if [ -f "$scratch/dosbox.pids" ]; then
    while read -r pid; do pids+=("$pid"); done <"$scratch/dosbox.pids"
  fi
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  [ -z "$small_disk" ] || umount "$small_disk" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "dosbox test $case: $*" >&2
  [ ! -f "$scratch/bridge.log" ] || sed 's/^/  bridge log: /' "$scratch/bridge.log" >&2
  exit 1
}

# board FOLDER: a copy of the sample board, every file at one time, the news
# and two bulletins dated so that packet mode copies some and not others.
board() {
  mkdir -p "$1"
  cp -r "$source/examples/board/PCB" "$source/examples/board/WORK" "$source/examples/board/NODE" \
    "$source/examples/board/BIN" "$1/"
  find "$1" -type f -exec touch -d "2026-12-20 09:00" {} +
  touch -d "2026-12-21 09:00" "$1/PCB/GEN/NEWS" "$1/PCB/GEN/BLT2"
  touch -d "2026-12-01 09:00" "$1/PCB/GEN/BLT4"
}

# state FOLDER: every file below it with its size, time and checksum.
state() {
  (cd "$1" && find . -type f -printf '%P %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort -k2)
}

# start_bridge BOARD: the bridge on the queue, the board mapped as drive C:.
start_bridge() {
  mkdir -p "$scratch/queue"
  ORVANEX_DRIVE_C="$1" ORVANEX_CFG="$1/BIN/orvanex.CFG" ORVANEX_LOG="$scratch/bridge.log" \
    "$build/orvanex-bridge" "$scratch/queue" 2>>"$scratch/bridge.err" &
  bridge_pid=$!
}

stop_bridge() {
  kill -TERM "$bridge_pid"
  local rc=0
  wait "$bridge_pid" || rc=$?
  bridge_pid=
  [ "$rc" -eq 0 ] || fail "the bridge ended with $rc on SIGTERM"
}

# dos_conf NAME MOUNTS COMMANDS: DOSBox's configuration for a headless run of
# the mount lines and the commands, which then exits it.
dos_conf() {
  local name=$1 mounts=$2 commands=$3
  mkdir -p "$scratch/home-$name"
  {
    printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n'
    printf '%s\n' "$mounts" "$commands" "exit"
  } >"$scratch/$name.conf"
}

# dos NAME MOUNTS COMMANDS: runs DOSBox headless with the mount lines and
# the commands, then exits it. Its own home keeps its configuration away.
dos() {
  local name=$1
  dos_conf "$@"
  HOME="$scratch/home-$name" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 120 dosbox -conf "$scratch/$name.conf" -noconsole >"$scratch/$name.dosbox" 2>&1 &
  local pid=$! rc=0
  echo "$pid" >>"$scratch/dosbox.pids"
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "DOSBox $name did not end by itself: $(cat "$scratch/$name.dosbox")"
}

# dos_start NAME: starts DOSBox on the configuration dos_conf NAME wrote, in
# the background (dosbox_pid), for a case that acts while it runs.
dos_start() {
  HOME="$scratch/home-$1" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    dosbox -conf "$scratch/$1.conf" -noconsole >"$scratch/$1.dosbox" 2>&1 &
  dosbox_pid=$!
}

# node_mounts: the mount lines of node_run.
node_mounts() {
  printf '%s\n' "mount c \"$scratch/dos\"" "$queue_mount" "$out_mount"
}

# node_run NAME COMMANDS: dos NAME with the board $scratch/dos as C:, the
# queue as Q: and the output folder as O:, from C:\NODE with ORVANEX_QUEUE=Q:\.
node_run() {
  dos "$1" "$(node_mounts)" "C:
CD \\NODE
SET ORVANEX_QUEUE=Q:\\
$2"
}

# stand_in ANSWER...: a bridge stand-in in the background (stand_in_pid) that
# answers the queue's requests in turn, the n-th with the line
# "ORVANEX ANSWER ID" and the bytes of the n-th file ANSWER after it. It takes
# each request (deletes it) unless that file's name ends in ".kept", and keeps
# a copy of it as $scratch/request.N. It ends when all are answered, or gives
# up (exit 1) after a minute.
stand_in() {
  (
    n=0 last=
    for answer in "$@"; do
      n=$((n + 1))
      for _ in $(seq 600); do
        for request in "$scratch"/queue/*.REQ; do
          cp "$request" "$scratch/request.$n" 2>/dev/null || continue
          id=$(sed -n 's/^ID \([0-9A-F-]*\)\r$/\1/p' "$scratch/request.$n")
          [ "$id" != "$last" ] || continue
          last=$id stem=${request%.REQ}
          [ "${answer%.kept}" != "$answer" ] || rm "$request"
          { printf 'ORVANEX ANSWER %s\r\n' "$id" && cat "$answer"; } >"$stem.ATM"
          mv "$stem.ATM" "$stem.ANS"
          continue 3
        done
        sleep 0.1
      done
      exit 1
    done
  ) &
  stand_in_pid=$!
}

# stand_in_done: waits for the stand-in, which must have answered them all.
stand_in_done() {
  local rc=0
  wait "$stand_in_pid" || rc=$?
  stand_in_pid=
  [ "$rc" -eq 0 ] || fail "the stand-in did not get every request it was to answer"
}

# wait_for PATTERN: until a file matches PATTERN (a minute at most).
wait_for() {
  for _ in $(seq 600); do
    ! compgen -G "$1" >/dev/null || return 0
    sleep 0.1
  done
  fail "$1 never came"
}

# wait_gone PATTERN: until no file matches PATTERN (a minute at most).
wait_gone() {
  for _ in $(seq 600); do
    compgen -G "$1" >/dev/null || return 0
    sleep 0.1
  done
  fail "$1 never went"
}

# nanoseconds FILE: the file's last-change time, in nanoseconds.
nanoseconds() {
  local time
  time=$(stat -c %.9Y "$1") || return 1
  echo "${time/./}"
}

# written_again FILE AFTER COUNT: until FILE's time has moved on COUNT times
# to times past AFTER (nanoseconds); fails after 30 seconds.
written_again() {
  local file=$1 after=$2 count=$3 seen=0 last now
  last=$(nanoseconds "$file") || return 1
  for _ in $(seq 300); do
    now=$(nanoseconds "$file") || return 1
    if [ "$now" != "$last" ] && [ "$now" -gt "$after" ]; then seen=$((seen + 1)); fi
    last=$now
    [ "$seen" -lt "$count" ] || return 0
    sleep 0.1
  done
  return 1
}

# no_answer SECONDS: what ORVANEX.COM says when no answer came from the queue Q:\.
no_answer() {
  printf 'Orvanex: no answer in Q:\\ within %s seconds: is the bridge serving that folder? The door did not run.\r\n' "$1"
}

# direct BOARD OUT ARGS...: the door run directly on the board.
direct() {
  local on=$1 out=$2
  shift 2
  (cd "$on/NODE" && ORVANEX_DRIVE_C="$on" ORVANEX_CFG="$on/BIN/orvanex.CFG" "$build/orvanex" "$@" >"$out")
}

mkdir -p "$scratch/out"
cp "$build/ORVANEX.COM" "$scratch/out/"
queue_mount="mount q \"$scratch/queue\""
out_mount="mount o \"$scratch/out\""

case $case in
  modes)
    board "$scratch/dos"
    board "$scratch/direct"
    start_bridge "$scratch/dos"
    dos modes "mount c \"$scratch/dos\"
$queue_mount
$out_mount" 'C:
CD \NODE
SET ORVANEX_QUEUE=Q:\
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\PACKET.OUT
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST /I > O:\REPLY.OUT'
    stop_bridge
    direct "$scratch/direct" "$scratch/packet.direct" 'C:\WORK\' 'C:\WORK\FILES.LST'
    direct "$scratch/direct" "$scratch/reply.direct" 'C:\WORK\' 'C:\WORK\FILES.LST' /I
    grep -q 'Thank-you for using Orvanex!' "$scratch/packet.direct" || fail "no farewell from the direct run"
    cmp "$scratch/out/PACKET.OUT" "$scratch/packet.direct" || fail "packet mode's console differs"
    cmp "$scratch/out/REPLY.OUT" "$scratch/reply.direct" || fail "reply mode's console differs"
    diff -r "$scratch/dos" "$scratch/direct" || fail "the boards differ"
    # The copies keep their sources' times; what the door writes anew gets the
    # time of its run, on both boards alike.
    rewritten='^(WORK/(CONTROL.DAT|FILES.LST|DOOR.ID|DEMOBBS.MSG)|NODE/(USERS.SYS|ORVANEX.TXT)) '
    diff <(state "$scratch/dos" | grep -Ev "$rewritten") <(state "$scratch/direct" | grep -Ev "$rewritten") ||
      fail "the files' times differ"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  no-bridge)
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    before=$(state "$scratch/dos")
    start=$(date +%s)
    dos none "mount c \"$scratch/dos\"
$queue_mount
$out_mount" 'C:
CD \NODE
SET ORVANEX_QUEUE=Q:\
SET ORVANEX_WAIT=2
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST /I > O:\REPLY.OUT'
    took=$(($(date +%s) - start))
    no_answer 2 >"$scratch/expected"
    cmp "$scratch/out/REPLY.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/REPLY.OUT")"
    [ "$took" -le 15 ] || fail "DOSBox took $took seconds for a wait of 2"
    [ "$(state "$scratch/dos")" = "$before" ] || fail "the board changed"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the request was left in the queue: $(ls "$scratch/queue")"
    ;;
  taken-late)
    # A bridge that takes the request at once but answers only after
    # ORVANEX.COM's wait: the door ran, and its console is printed all the same.
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    (
      for _ in $(seq 600); do
        for request in "$scratch"/queue/*.REQ; do
          [ -f "$request" ] || continue
          id=$(sed -n 's/^ID \([0-9A-F-]*\)\r$/\1/p' "$request")
          stem=${request%.REQ}
          rm "$request"
          sleep 4
          printf 'ORVANEX ANSWER %s\r\nEND exit 0\r\n\r\nThe door ran late.\r\n' "$id" >"$stem.ATM"
          mv "$stem.ATM" "$stem.ANS"
          exit 0
        done
        sleep 0.1
      done
    ) &
    late_pid=$!
    dos late "mount c \"$scratch/dos\"
$queue_mount
$out_mount" 'C:
CD \NODE
SET ORVANEX_QUEUE=Q:\
SET ORVANEX_WAIT=2
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\LATE.OUT'
    rc=0
    wait "$late_pid" || rc=$?
    late_pid=
    [ "$rc" -eq 0 ] || fail "the request never came"
    printf 'The door ran late.\r\n' >"$scratch/expected"
    cmp "$scratch/out/LATE.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/LATE.OUT")"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  outside)
    board "$scratch/dos"
    board "$scratch/other"
    start_bridge "$scratch/dos"
    before=$(state "$scratch/other")
    # The node is on drive D:, which the bridge does not map.
    dos outside "mount c \"$scratch/dos\"
mount d \"$scratch/other\"
$queue_mount
$out_mount" 'D:
CD \NODE
SET ORVANEX_QUEUE=Q:\
O:\ORVANEX.COM D:\WORK\ D:\WORK\FILES.LST > O:\OUTSIDE.OUT'
    stop_bridge
    reason='node folder D:\NODE is outside the mapped drives (ORVANEX_DRIVE_D is not set)'
    printf 'Orvanex bridge: %s; the door did not run.\r\n' "$reason" >"$scratch/expected"
    cmp "$scratch/out/OUTSIDE.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/OUTSIDE.OUT")"
    grep -qF "$reason" "$scratch/bridge.err" || fail "standard error does not say it: $(cat "$scratch/bridge.err")"
    grep -qF "$reason" "$scratch/bridge.log" || fail "the log does not say it"
    [ "$(state "$scratch/other")" = "$before" ] || fail "the board on D: changed"
    ;;
  two-nodes)
    # One board, two nodes: NODE with WORK, NODE2 with WORK2.
    for b in dos direct; do
      board "$scratch/$b"
      cp -rp "$scratch/$b/NODE" "$scratch/$b/NODE2"
      cp -rp "$scratch/$b/WORK" "$scratch/$b/WORK2"
    done
    start_bridge "$scratch/dos"
    pids=()
    for n in 1 2; do
      node=NODE work=WORK
      [ "$n" = 1 ] || { node=NODE2 work=WORK2; }
      dos "node$n" "mount c \"$scratch/dos\"
$queue_mount
$out_mount" "C:
CD \\$node
SET ORVANEX_QUEUE=Q:\\
O:\\ORVANEX.COM C:\\$work\\ C:\\$work\\FILES.LST > O:\\NODE$n.OUT" &
      pids+=($!)
    done
    wait "${pids[0]}" || fail "node 1's DOSBox failed"
    wait "${pids[1]}" || fail "node 2's DOSBox failed"
    stop_bridge
    (cd "$scratch/direct/NODE" && ORVANEX_DRIVE_C="$scratch/direct" ORVANEX_CFG="$scratch/direct/BIN/orvanex.CFG" \
      "$build/orvanex" 'C:\WORK\' 'C:\WORK\FILES.LST' >"$scratch/node1.direct")
    (cd "$scratch/direct/NODE2" && ORVANEX_DRIVE_C="$scratch/direct" ORVANEX_CFG="$scratch/direct/BIN/orvanex.CFG" \
      "$build/orvanex" 'C:\WORK2\' 'C:\WORK2\FILES.LST' >"$scratch/node2.direct")
    cmp "$scratch/out/NODE1.OUT" "$scratch/node1.direct" || fail "node 1's console differs"
    cmp "$scratch/out/NODE2.OUT" "$scratch/node2.direct" || fail "node 2's console differs"
    diff -r "$scratch/dos" "$scratch/direct" || fail "the boards differ"
    [ "$(grep -c 'REQ from C:\\NODE' "$scratch/bridge.log")" -eq 2 ] || fail "not both nodes were served"
    ;;
  long-refusal)
    # An answer whose header has the most bytes it may have, its blank line
    # included: its console is printed. One byte more and the header has no
    # end within them: not an answer to print, and with the request left in
    # the queue the wait ends as with no answer at all.
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    before=$(state "$scratch/dos")
    reason="the door is not run for a reason this long: $(head -c 422 /dev/zero | tr '\0' 'r')"
    # "ORVANEX ANSWER " and the id, CR LF, "REFUSED " and the reason, CR LF CR LF.
    [ $((15 + 17 + 2 + 8 + ${#reason} + 4)) -eq 512 ] || fail "the header is not 512 bytes long"
    printf 'REFUSED %s\r\n\r\nOrvanex bridge: %s; the door did not run.\r\n' "$reason" "$reason" >"$scratch/longest"
    printf 'REFUSED %sr\r\n\r\nNot an answer.\r\n' "$reason" >"$scratch/too-long.kept"
    stand_in "$scratch/longest" "$scratch/too-long.kept"
    node_run long 'SET ORVANEX_WAIT=3
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\LONGEST.OUT
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\TOOLONG.OUT'
    stand_in_done
    printf 'Orvanex bridge: %s; the door did not run.\r\n' "$reason" >"$scratch/expected"
    cmp "$scratch/out/LONGEST.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/LONGEST.OUT")"
    no_answer 3 >"$scratch/expected"
    cmp "$scratch/out/TOOLONG.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/TOOLONG.OUT")"
    [ "$(state "$scratch/dos")" = "$before" ] || fail "the board changed"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  wait-words)
    # Each ORVANEX_WAIT, the wait the request gives, and whether ORVANEX.COM
    # says that the value is not a wait. Leading zeros are dropped, and five
    # digits are a wait even above 65535. A stand-in answers each at once.
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    words=('abc 60 said' '0 60 said' '00000 60 said' '123456 60 said' '12x 60 said' '007 7 -' '99999 99999 -')
    printf 'END exit 0\r\n\r\nServed.\r\n' >"$scratch/served"
    commands='' answers=()
    for i in "${!words[@]}"; do
      read -r value _ _ <<<"${words[$i]}"
      commands+="SET ORVANEX_WAIT=$value
O:\\ORVANEX.COM C:\\WORK\\ C:\\WORK\\FILES.LST > O:\\WAIT$i.OUT
"
      answers+=("$scratch/served")
    done
    stand_in "${answers[@]}"
    node_run words "$commands"
    stand_in_done
    for i in "${!words[@]}"; do
      read -r value seconds said <<<"${words[$i]}"
      {
        [ "$said" = - ] || printf 'Orvanex: ORVANEX_WAIT=%s is not a wait in seconds; waiting 60 seconds.\r\n' "$value"
        printf 'Served.\r\n'
      } >"$scratch/expected"
      cmp "$scratch/out/WAIT$i.OUT" "$scratch/expected" || fail "for $value said: $(cat -A "$scratch/out/WAIT$i.OUT")"
      grep -q "^WAIT $seconds"$'\r$' "$scratch/request.$((i + 1))" ||
        fail "for $value the request says: $(grep '^WAIT' "$scratch/request.$((i + 1))" | cat -A)"
    done
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  heartbeat)
    # A stand-in that takes the request only once it has seen the waiting
    # file written again twice, and answers only once it has seen it written
    # again twice after ORVANEX.COM's own wait of 6 seconds was over: the
    # file's time moves on in the first wait and in the longer one of a
    # request taken. It keeps the file's bytes from both waits.
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    before=$(state "$scratch/dos")
    (
      wait_for "$scratch/queue/*.REQ"
      request=$(compgen -G "$scratch/queue/*.REQ")
      waiting=${request%.REQ}.WAI
      asked=$(date +%s%N)
      cp "$request" "$scratch/request"
      cp "$waiting" "$scratch/waiting.first"
      written_again "$waiting" "$asked" 2 || exit 1
      rm "$request"
      written_again "$waiting" $((asked + 7000000000)) 2 || exit 2
      cp "$waiting" "$scratch/waiting.taken"
      id=$(sed -n 's/^ID \([0-9A-F-]*\)\r$/\1/p' "$scratch/request")
      printf 'ORVANEX ANSWER %s\r\nEND exit 0\r\n\r\nServed while it waited.\r\n' "$id" >"${request%.REQ}.ATM"
      mv "${request%.REQ}.ATM" "${request%.REQ}.ANS"
    ) &
    stand_in_pid=$!
    node_run beat 'SET ORVANEX_WAIT=6
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\BEAT.OUT'
    stand_in_done
    printf 'Served while it waited.\r\n' >"$scratch/expected"
    cmp "$scratch/out/BEAT.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/BEAT.OUT")"
    id=$(sed -n 's/^ID \([0-9A-F-]*\)\r$/\1/p' "$scratch/request")
    printf 'ORVANEX WAITING %s\r\n' "$id" >"$scratch/expected"
    cmp "$scratch/waiting.first" "$scratch/expected" || fail "the waiting file held $(cat -A "$scratch/waiting.first")"
    cmp "$scratch/waiting.taken" "$scratch/expected" || fail "the waiting file held $(cat -A "$scratch/waiting.taken")"
    [ "$(state "$scratch/dos")" = "$before" ] || fail "the board changed"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  dead-asker)
    # DOSBox is killed 3 seconds into ORVANEX.COM's wait, with no bridge
    # running: its request stays in the queue, and its waiting file is
    # written no more. The bridge comes when that file has gone stale (its
    # time set 15 seconds back, as if the bridge came that much later) and
    # must not run a door whose caller is gone.
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    before=$(state "$scratch/dos")
    dos_conf dead "$(node_mounts)" 'C:
CD \NODE
SET ORVANEX_QUEUE=Q:\
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\DEAD.OUT'
    dos_start dead
    wait_for "$scratch/queue/*.REQ"
    sleep 3
    kill -KILL "$dosbox_pid"
    wait "$dosbox_pid" 2>/dev/null || true
    dosbox_pid=
    compgen -G "$scratch/queue/*.WAI" >/dev/null || fail "no waiting file was left"
    touch -d "@$(($(date +%s) - 15))" "$scratch"/queue/*.WAI
    start_bridge "$scratch/dos"
    wait_gone "$scratch/queue/*.REQ"
    stop_bridge
    [ ! -s "$scratch/out/DEAD.OUT" ] || fail "said: $(cat -A "$scratch/out/DEAD.OUT")"
    [ "$(state "$scratch/dos")" = "$before" ] || fail "the board changed: the door ran"
    ! grep -qs '^END' "$scratch"/queue/*.ANS || fail "the door ran: $(cat -A "$scratch"/queue/*.ANS)"
    # What the dead run left, its waiting file, and an answer no one takes.
    for file in "$scratch"/queue/*; do
      [[ ! -e "$file" || "${file##*/}" =~ ^[0-9A-F]{8}\.(WAI|ANS)$ ]] || fail "the queue holds ${file##*/}"
    done
    ;;
  late-bridge)
    # ORVANEX.COM waits up to 30 seconds; the bridge starts 8 seconds into
    # the wait, while the waiting file is fresh: the door runs, as directly.
    board "$scratch/dos"
    board "$scratch/direct"
    mkdir -p "$scratch/queue"
    dos_conf late "$(node_mounts)" 'C:
CD \NODE
SET ORVANEX_QUEUE=Q:\
SET ORVANEX_WAIT=30
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\LATE.OUT'
    dos_start late
    wait_for "$scratch/queue/*.REQ"
    sleep 8
    start_bridge "$scratch/dos"
    wait "$dosbox_pid" || fail "DOSBox failed"
    dosbox_pid=
    stop_bridge
    direct "$scratch/direct" "$scratch/late.direct" 'C:\WORK\' 'C:\WORK\FILES.LST'
    cmp "$scratch/out/LATE.OUT" "$scratch/late.direct" || fail "the console differs"
    diff -r "$scratch/dos" "$scratch/direct" || fail "the boards differ"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  full-disk)
    # The queue on a disk with no room left. DOSBox says the request's write
    # was done while the host file stays empty; ORVANEX.COM reads it back and
    # says at once that it cannot write it, not after its wait of 60 seconds.
    [ "$(id -u)" -eq 0 ] || { echo "dosbox test full-disk: skipped, mounting a small disk needs root"; exit 77; }
    board "$scratch/dos"
    mkdir -p "$scratch/queue"
    mount -t tmpfs -o size=64k tmpfs "$scratch/queue" 2>/dev/null ||
      { echo "dosbox test full-disk: skipped, a tmpfs cannot be mounted here"; exit 77; }
    small_disk=$scratch/queue
    dd if=/dev/zero of="$scratch/queue/FILLER" bs=4k 2>/dev/null || true
    before=$(state "$scratch/dos")
    start=$(date +%s)
    node_run full 'O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\FULL.OUT'
    took=$(($(date +%s) - start))
    printf 'Orvanex: cannot write a request in Q:\\; the door did not run.\r\n' >"$scratch/expected"
    cmp "$scratch/out/FULL.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/FULL.OUT")"
    [ "$took" -le 30 ] || fail "DOSBox took $took seconds: ORVANEX.COM waited"
    [ "$(state "$scratch/dos")" = "$before" ] || fail "the board changed"
    [ "$(ls -A "$scratch/queue")" = FILLER ] || fail "the queue holds $(ls "$scratch/queue")"
    umount "$small_disk"
    small_disk=
    ;;
  links)
    # Someone who can write in the queue plants links at the node's waiting
    # file and temporary request (NAME: the CRC-32 of C:\NODE), to the
    # board's PCBOARD.DAT and to a file outside both. ORVANEX.COM deletes
    # each name before it makes the file new, which removes the link itself:
    # neither file is written, and the door is served as directly.
    board "$scratch/dos"
    board "$scratch/direct"
    mkdir -p "$scratch/queue"
    printf 'Not for the door to write.\r\n' >"$scratch/outside"
    cp "$scratch/outside" "$scratch/outside.before"
    cp "$scratch/dos/NODE/PCBOARD.DAT" "$scratch/PCBOARD.before"
    ln -s "$scratch/dos/NODE/PCBOARD.DAT" "$scratch/queue/22236C76.WAI"
    ln -s "$scratch/outside" "$scratch/queue/22236C76.TMP"
    start_bridge "$scratch/dos"
    node_run links 'O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\LINKS.OUT'
    stop_bridge
    cmp "$scratch/dos/NODE/PCBOARD.DAT" "$scratch/PCBOARD.before" || fail "PCBOARD.DAT was written through the link"
    cmp "$scratch/outside" "$scratch/outside.before" || fail "the file outside was written through the link"
    direct "$scratch/direct" "$scratch/links.direct" 'C:\WORK\' 'C:\WORK\FILES.LST'
    grep -q 'Thank-you for using Orvanex!' "$scratch/links.direct" || fail "no farewell from the direct run"
    cmp "$scratch/out/LINKS.OUT" "$scratch/links.direct" || fail "said: $(cat -A "$scratch/out/LINKS.OUT")"
    diff -r "$scratch/dos" "$scratch/direct" || fail "the boards differ"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    # A link put in the waiting file's place while ORVANEX.COM waits, with no
    # bridge: its beats go on through the file it made, not through the name,
    # and what it deletes at the end is the link itself.
    dos_conf swapped "$(node_mounts)" 'C:
CD \NODE
SET ORVANEX_QUEUE=Q:\
SET ORVANEX_WAIT=4
O:\ORVANEX.COM C:\WORK\ C:\WORK\FILES.LST > O:\SWAPPED.OUT'
    dos_start swapped
    wait_for "$scratch/queue/22236C76.REQ"
    ln -s "$scratch/outside" "$scratch/queue/link"
    mv -T "$scratch/queue/link" "$scratch/queue/22236C76.WAI"
    [ -f "$scratch/queue/22236C76.REQ" ] || fail "the wait was over before the link was put in place"
    wait "$dosbox_pid" || fail "DOSBox failed"
    dosbox_pid=
    no_answer 4 >"$scratch/expected"
    cmp "$scratch/out/SWAPPED.OUT" "$scratch/expected" || fail "said: $(cat -A "$scratch/out/SWAPPED.OUT")"
    cmp "$scratch/outside" "$scratch/outside.before" || fail "a beat wrote through the link"
    [ -z "$(ls -A "$scratch/queue")" ] || fail "the queue holds $(ls "$scratch/queue")"
    ;;
  readme-nodes)
    # The README's two nodes: C:\PCB\NODE1 and NODE2, work folders WORK1 and
    # WORK2, the board's PCBOARD.DAT in C:\PCB linked into each node's folder,
    # ORVANEX.COM and the batch files in C:\PCB\DOORS. Node 1 runs the batch
    # that stays in the node's folder, node 2 (started in C:\) the one that
    # changes to the folder of its NODE number; each has the redirect of the
    # README's "Seeing what a caller saw" on ORVANEX.COM's line.
    readme_block() {  # the README's indented block that holds the line $1
      awk -v want="$1" '
        /^    / { line = $0; sub(/^ +/, "", line); block = block line "\n"; if (line == want) found = 1; next }
        { if (found) { printf "%s", block; exit } block = ""; found = 0 }
      ' "$source/README.md"
    }
    stays=$(readme_block 'REM PACKET.BAT, for every node: the board runs it from the node'"'"'s folder')
    changes=$(readme_block "REM PACKET.BAT, for every node: NODE is the node's number")
    [ -n "$stays" ] && [ -n "$changes" ] || fail "the README lacks the batch files for every node"
    grep -q '^CD ' <<<"$stays" && fail "the README's batch for every node changes folder"
    grep -qxF 'CD \PCB\NODE%NODE%' <<<"$changes" || fail "the README's batch by number does not change folder"
    for b in dos direct; do
      board "$scratch/$b"
      pcb="$scratch/$b/PCB"
      mv "$scratch/$b/NODE/PCBOARD.DAT" "$pcb/PCBOARD.DAT"
      for n in 1 2; do
        cp -rp "$scratch/$b/NODE" "$pcb/NODE$n"
        cp -rp "$scratch/$b/WORK" "$pcb/WORK$n"
        ln -s ../PCBOARD.DAT "$pcb/NODE$n/PCBOARD.DAT"
      done
      rm -r "$scratch/$b/NODE" "$scratch/$b/WORK"
    done
    mkdir "$scratch/dos/PCB/DOORS"
    cp "$build/ORVANEX.COM" "$scratch/dos/PCB/DOORS/"
    # To DOS lines, CR LF, each console redirected into O:\.
    dos_batch() { sed -e "s#^\(C:.PCB.DOORS.ORVANEX.COM .*\)\$#\1 > O:\\\\$2#" -e 's/$/\r/' <<<"$1"; }
    dos_batch "$stays" NODE1.OUT >"$scratch/dos/PCB/DOORS/PACKET.BAT"
    dos_batch "$changes" NODE2.OUT >"$scratch/dos/PCB/DOORS/BYNUMBER.BAT"
    grep -q 'ORVANEX.COM %1 %2 > O:.NODE1.OUT' "$scratch/dos/PCB/DOORS/PACKET.BAT" ||
      fail "no ORVANEX.COM line in the README's batch: $stays"
    start_bridge "$scratch/dos"
    pids=()
    dos node1 "mount c \"$scratch/dos\"
$queue_mount
$out_mount" 'SET NODE=1
C:
CD \PCB\NODE1
CALL C:\PCB\DOORS\PACKET.BAT C:\PCB\WORK1\ C:\PCB\WORK1\FILES.LST' &
    pids+=($!)
    dos node2 "mount c \"$scratch/dos\"
$queue_mount
$out_mount" 'SET NODE=2
C:
CD \
CALL C:\PCB\DOORS\BYNUMBER.BAT C:\PCB\WORK2\ C:\PCB\WORK2\FILES.LST' &
    pids+=($!)
    wait "${pids[0]}" || fail "node 1's DOSBox failed"
    wait "${pids[1]}" || fail "node 2's DOSBox failed"
    stop_bridge
    for n in 1 2; do
      (cd "$scratch/direct/PCB/NODE$n" && ORVANEX_DRIVE_C="$scratch/direct" \
        ORVANEX_CFG="$scratch/direct/BIN/orvanex.CFG" \
        "$build/orvanex" "C:\\PCB\\WORK$n\\" "C:\\PCB\\WORK$n\\FILES.LST" >"$scratch/node$n.direct")
      grep -q 'Thank-you for using Orvanex!' "$scratch/node$n.direct" || fail "no farewell on node $n"
      [ -f "$scratch/out/NODE$n.OUT" ] || fail "node $n's batch ran no door: $(cat "$scratch/node$n.dosbox")"
      cmp "$scratch/out/NODE$n.OUT" "$scratch/node$n.direct" || fail "node $n's console differs"
    done
    rm -r "$scratch/dos/PCB/DOORS"
    diff -r "$scratch/dos" "$scratch/direct" || fail "the boards differ"
    [ "$(grep -c 'REQ from C:\\PCB\\NODE[12]:' "$scratch/bridge.log")" -eq 2 ] || fail "not both nodes were served"
    ;;
  *) echo "dosbox test: unknown case $case" >&2; exit 2 ;;
esac
echo "dosbox test $case: passed"
