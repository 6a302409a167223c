#!/usr/bin/env bash
# Runs Orvanex on the bundled sample board: packet mode, then reply mode, in a
# scratch copy of examples/board, and shows what each run leaves behind.
# Installs the compiler and CMake when a fresh Debian machine lacks them, and
# builds the programs first.
# The scratch copy is removed at the end; with --keep it stays. With --dosbox
# the board runs the door as a board in DOSBox does: ORVANEX.COM in DOSBox
# (headless), served by orvanex-bridge; the results are the same.
#   scripts/demo.sh [--keep] [--dosbox]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
keep=false
dosbox=false
for arg in "$@"; do
  case $arg in
    --keep) keep=true ;;
    --dosbox) dosbox=true ;;
    *) echo "demo: unknown argument '$arg' (--keep keeps the scratch copy, --dosbox runs it in DOSBox)" >&2
       exit 2 ;;
  esac
done

echo "Checking for the compiler and CMake (installing what is missing) ..."
scripts/install-deps.sh build >/dev/null
targets=(orvanex orvanex-inspect)
$dosbox && targets+=(orvanex-bridge orvanex_dos)
echo "Building ${targets[*]} in build/ ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" >/dev/null
echo

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-demo-XXXXXX")
# DOSBox's side: the bridge's queue, DOSBox's configuration and the console.
dos=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-demo-dosbox-XXXXXX")
bridge=
cleanup() {
  [ -z "$bridge" ] || { kill "$bridge" 2>/dev/null; wait "$bridge" 2>/dev/null || true; }
  rm -rf "$dos"
  $keep || rm -rf "$scratch"
}
trap cleanup EXIT
cp -r examples/board/. "$scratch"
rm -f "$scratch/make_board.py" "$scratch/board_files.py"
cp build/orvanex "$scratch/BIN/orvanex"
inspect="$top/build/orvanex-inspect"

# The caller was last on 2026-12-20 at 14:30: the news and bulletin 2 changed
# after that, bulletin 4 before.
touch -d "2026-12-21 09:00" "$scratch/PCB/GEN/NEWS" "$scratch/PCB/GEN/BLT2"
touch -d "2026-12-01 09:00" "$scratch/PCB/GEN/BLT4"

export ORVANEX_DRIVE_C="$scratch"   # the board's drive C: is the scratch folder
export ORVANEX_LOG="$scratch/ORVANEX.LOG"   # what each run did, shown at the end
cd "$scratch/NODE"

if $dosbox; then
  command -v dosbox >/dev/null || { echo "demo: DOSBox is not installed (apt-get install dosbox)" >&2; exit 1; }
  [ -f "$top/build/ORVANEX.COM" ] || { echo "demo: ORVANEX.COM was not built (apt-get install nasm)" >&2; exit 1; }
  cp "$top/build/ORVANEX.COM" "$scratch/BIN/"
  mkdir "$dos/queue" "$dos/out" "$dos/home"
  # The bridge serves the queue, running build/orvanex with the board's configuration.
  ORVANEX_CFG="$scratch/BIN/orvanex.CFG" "$top/build/orvanex-bridge" "$dos/queue" &
  bridge=$!
fi

show() {  # a title, then a file's text with its CR LF line ends shown as plain lines
  printf '\n--- %s\n' "$1"
  sed 's/\r$//' "$2"
}
# CONTROL.DAT with each line's meaning beside it; the lines Orvanex wrote
# itself are marked "*", the others it carried over from the board's file.
show_control() {
  printf '\n--- %s\n' "$1"
  sed 's/\r$//' "$2" | awk '
    BEGIN {
      split("board name|*board location (configuration, line 1)|*board phone (configuration, line 2)|" \
            "sysop|*door name, board ID|packet date and time|*caller (PCBOARD.SYS)|" \
            "(carried over)|(carried over)|messages in the packet|*listed conferences less one", head, "|")
      split("*(always 0)|*page length|*caller name|*first name|*city|*home phone|*business phone|" \
            "*security level|*expiry date|*last call date|*last call time|*times on|" \
            "*last conference|*total K downloaded|*downloads|*total K uploaded|*uploads|" \
            "*minutes allowed|*minutes left|*minutes used|*download limit K|*K left today|" \
            "*K downloaded today|*packet time (from line 6)|*packet date (from line 6)|*(empty)|*(always 0)", tail, "|")
    }
    function label(n, text) { printf "%3d %-40s %s\n", n, text, $0 }
    NR <= 11 { label(NR, head[NR]); if (NR == 11) pairs = $0 + 1; next }
    NR <= 11 + 2 * pairs { label(NR, (NR % 2 == 0) ? "*conference number" : "*conference name"); next }
    NR <= 14 + 2 * pairs { label(NR, "welcome, news, goodbye screen"); next }
    { label(NR, tail[NR - 14 - 2 * pairs]) }'
}
run() {  # the console of one run, as the board's screen would show it
  if ! $dosbox; then
    printf '\n$ orvanex %s\n' "$*"
    ../BIN/orvanex "$@" | sed 's/\r$//'
    return
  fi
  # In DOSBox: drive C: is the board, Q: the bridge's queue.
  printf '\nC:\\NODE> C:\\BIN\\ORVANEX.COM %s      (in DOSBox, through orvanex-bridge)\n' "$*"
  printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[autoexec]\nmount c "%s"\nmount q "%s"\nmount o "%s"\nC:\nCD \\NODE\nSET ORVANEX_QUEUE=Q:\\\nC:\\BIN\\ORVANEX.COM %s > O:\\CONSOLE.TXT\nexit\n' \
    "$scratch" "$dos/queue" "$dos/out" "$*" >"$dos/dosbox.conf"
  HOME="$dos/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    dosbox -conf "$dos/dosbox.conf" -noconsole >/dev/null 2>&1
  sed 's/\r$//' "$dos/out/CONSOLE.TXT"
}

if $keep; then
  echo "Sample board copied to $scratch, which stays (drive C: is ORVANEX_DRIVE_C=$scratch)"
else
  echo "Sample board copied to $scratch, removed when the demo ends (drive C: is ORVANEX_DRIVE_C=$scratch)"
fi
if $dosbox; then
  echo "The board runs in DOSBox, headless, with its drive C: mounted from $scratch; ORVANEX.COM"
  echo "hands each run to orvanex-bridge through the queue folder $dos/queue (drive Q:)."
fi
echo
echo "=== Packet mode: the board is building the caller's mail packet in C:\\WORK\\"
run 'C:\WORK\' 'C:\WORK\FILES.LST'
show_control "C:\\WORK\\CONTROL.DAT, line by line (* marks the lines Orvanex rewrote)" ../WORK/CONTROL.DAT
show "C:\\WORK\\DOOR.ID (tells the mail reader about ADD and DROP)" ../WORK/DOOR.ID
show "C:\\WORK\\FILES.LST (what the board packs)" ../WORK/FILES.LST
printf '\n--- C:\\WORK\\ now holds\n'
ls ../WORK

echo
echo "=== Reply mode: the caller uploaded C:\\WORK\\DEMOBBS.MSG"
printf '\n--- what the reply file holds, and what reply mode would do (orvanex-inspect reply ../WORK/DEMOBBS.MSG .)\n'
"$inspect" reply ../WORK/DEMOBBS.MSG .
before=$("$inspect" users USERS.SYS | sed -n 's/^selected  *//p')
run 'C:\WORK\' 'C:\WORK\FILES.LST' /I
show "ORVANEX.TXT (the report of the changes)" ORVANEX.TXT
printf '\n--- the reply file after the run: only ordinary messages\n'
"$inspect" reply ../WORK/DEMOBBS.MSG .
after=$("$inspect" users USERS.SYS | sed -n 's/^selected  *//p')

gained=$(comm -13 <(tr ' ' '\n' <<<"$before" | sort) <(tr ' ' '\n' <<<"$after" | sort) | sort -n | tr '\n' ' ')
gained=${gained:-none }
lost=$(comm -23 <(tr ' ' '\n' <<<"$before" | sort) <(tr ' ' '\n' <<<"$after" | sort) | sort -n | tr '\n' ' ')
lost=${lost:-none }
printf '\n--- the caller'"'"'s selected conferences in USERS.SYS\n'
echo "before: $before"
echo "after:  $after"
echo "gained: ${gained% }"
echo "lost:   ${lost% }"

show "the log, ORVANEX_LOG=$ORVANEX_LOG (one line for each run, and any standard-error line)" "$ORVANEX_LOG"

echo
if $keep; then
  echo "The scratch copy stays in $scratch."
else
  echo "The scratch copy $scratch is removed now; scripts/demo.sh --keep keeps it."
fi
