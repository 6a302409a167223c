#!/usr/bin/env bash
# Runs Orvanex on the bundled sample board: packet mode, then reply mode, in a
# scratch copy of examples/board, and shows what each run leaves behind.
# Installs what a fresh Debian machine lacks and builds the program first.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/install-deps.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target orvanex orvanex-inspect >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-demo-XXXXXX")
cp -r examples/board/. "$scratch"
rm -f "$scratch/make_board.py"
cp build/orvanex "$scratch/BIN/orvanex"
inspect="$top/build/orvanex-inspect"

# The caller was last on 2026-12-20 at 14:30: the news and bulletin 2 changed
# after that, bulletin 4 before.
touch -d "2026-12-21 09:00" "$scratch/PCB/GEN/NEWS" "$scratch/PCB/GEN/BLT2"
touch -d "2026-12-01 09:00" "$scratch/PCB/GEN/BLT4"

export ORVANEX_DRIVE_C="$scratch"   # the board's drive C: is the scratch folder
cd "$scratch/NODE"

show() {  # a title, then a file's text with its CR LF line ends shown as plain lines
  printf '\n--- %s\n' "$1"
  sed 's/\r$//' "$2"
}
run() {  # the console of one run, as the board's screen would show it
  printf '\n$ orvanex %s\n' "$*"
  ../BIN/orvanex "$@" | sed 's/\r$//'
}

echo "Sample board in $scratch (drive C: is ORVANEX_DRIVE_C=$scratch)"
echo
echo "=== Packet mode: the board is building the caller's mail packet in C:\\WORK\\"
run 'C:\WORK\' 'C:\WORK\FILES.LST'
show "C:\\WORK\\CONTROL.DAT (the caller's conferences and call data)" ../WORK/CONTROL.DAT
show "C:\\WORK\\DOOR.ID (tells the mail reader about ADD and DROP)" ../WORK/DOOR.ID
show "C:\\WORK\\FILES.LST (what the board packs)" ../WORK/FILES.LST
printf '\n--- C:\\WORK\\ now holds\n'
ls ../WORK

echo
echo "=== Reply mode: the caller uploaded C:\\WORK\\DEMOBBS.MSG"
printf '\n--- what the reply file holds (orvanex-inspect reply)\n'
"$inspect" reply ../WORK/DEMOBBS.MSG
before=$("$inspect" users USERS.SYS | sed -n 's/^selected  *//p')
run 'C:\WORK\' 'C:\WORK\FILES.LST' /I
show "ORVANEX.TXT (the report of the changes)" ORVANEX.TXT
printf '\n--- the reply file after the run: only ordinary messages\n'
"$inspect" reply ../WORK/DEMOBBS.MSG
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
