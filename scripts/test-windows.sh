#!/usr/bin/env bash
# Cross-builds Orvanex for 64-bit and 32-bit Windows with mingw-w64, runs the
# test suite of each under wine, packs each with cpack into its zip and checks
# the zip and that every program in it starts on Windows XP (its import table
# asks KERNEL32 for nothing XP lacks), then runs orvanex.exe and the Linux
# build on the sample board and checks that both leave the same console
# output and files, and that orvanex-bridge.exe serves a request on the
# sample board as the Linux build runs it. Installs
# mingw-w64 and wine (wine32 for the 32-bit build) when they are missing.
#   scripts/test-windows.sh [win64|win32]...     the builds to test (both)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(win64 win32)

for target in "${targets[@]}"; do
  case $target in
    win64) scripts/install-deps.sh windows64 ;;
    win32) scripts/install-deps.sh windows32 ;;
    *) echo "test-windows: unknown build '$target' (win64 or win32)" >&2; exit 2 ;;
  esac
done

jobs=$(nproc 2>/dev/null || echo 2)

# bridge_answers QUEUE STAMP: hands the bridge started as $bridge packet mode
# on node C:\NODE, as ORVANEX.COM asks (named by the CRC-32 of the node
# folder, beside the mark that its caller waits), then ends the bridge and
# checks that the answer is the Linux door's console of the same run.
bridge_answers() {
  local queue=$1 id=22236C76-$2
  printf 'ORVANEX WAITING %s\r\n' "$id" >"$queue/22236C76.WAI"
  printf 'ORVANEX REQUEST\r\nID %s\r\nWAIT 60\r\nFOLDER C:\\NODE\r\nTAIL C:\\WORK\\ C:\\WORK\\FILES.LST\r\n' "$id" \
    >"$queue/22236C76.TMP"
  mv "$queue/22236C76.TMP" "$queue/22236C76.REQ"
  for _ in $(seq 600); do [ -f "$queue/22236C76.ANS" ] && break; sleep 0.1; done
  kill "$bridge" 2>/dev/null || true
  wait "$bridge" 2>/dev/null || true
  [ -f "$queue/22236C76.ANS" ] ||
    { echo "test-windows: the bridge did not answer: $(cat "$scratch/bridge.err")" >&2; exit 1; }
  (cd "$scratch/NODE" && ORVANEX_DRIVE_C="$scratch" ../BIN/orvanex 'C:\WORK\' 'C:\WORK\FILES.LST' >"$scratch/linux.out")
  printf 'ORVANEX ANSWER %s\r\nEND exit 0\r\n\r\n' "$id" | cat - "$scratch/linux.out" >"$scratch/expected.ans"
  cmp "$queue/22236C76.ANS" "$scratch/expected.ans"
}
[ -x build/orvanex ] || { cmake -S . -B build >/dev/null && cmake --build build -j "$jobs" --target orvanex; }

for target in "${targets[@]}"; do
  if [ "$target" = win64 ]; then
    dir=build-windows toolchain=cmake/mingw-w64.cmake arch=win64
    objdump=x86_64-w64-mingw32-objdump
    wine=/usr/lib/wine/wine64
    [ -x "$wine" ] || wine=$(command -v wine64)
  else
    dir=build-windows32 toolchain=cmake/mingw-w64-i686.cmake arch=win32
    objdump=i686-w64-mingw32-objdump
    wine=/usr/lib/wine/wine
    [ -x "$wine" ] || wine=$(command -v wine)
  fi
  wineserver=$(dirname "$wine")/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver)
  echo "== Windows build $target: building"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANEX_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"

  # A wine of our own, kept alive for the whole run: a cold start costs
  # seconds. Its time zone has daylight saving time, so that the tests of file
  # times see a summer and a winter offset.
  export WINEPREFIX="$top/$dir/wine" WINEARCH=$arch WINEDEBUG=-all TZ=Europe/Berlin
  mkdir -p "$WINEPREFIX"
  "$wineserver" -k >/dev/null 2>&1 || true
  # Wine's own services start with the first program; start them here, away
  # from the test runner's output, which they would otherwise keep open.
  "$wineserver" -p >/dev/null 2>&1 </dev/null
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
  "$wine" "$dir/orvanex.exe" --version >/dev/null 2>&1 </dev/null

  echo "== Windows build $target: the test suite under wine"
  # Verbose: GoogleTest's own lines show, one per test.
  ctest --test-dir "$dir" --output-on-failure -V

  echo "== Windows build $target: the zip"
  (cd "$dir" && rm -f orvanex-*.zip && cpack -G ZIP >/dev/null)
  zip="$dir/orvanex-1.0.0-$target.zip"
  [ -f "$zip" ] || { echo "test-windows: $zip was not made" >&2; exit 1; }
  listing=$(cd "$dir" && cmake -E tar tf "$(basename "$zip")" | sort | tr '\n' ' ')
  expected="LICENSE.TXT ORVANEX.CFG README.TXT orvanex-bridge.exe orvanex-inspect.exe orvanex.exe "
  [ ! -f "$dir/ORVANEX.COM" ] || expected="LICENSE.TXT ORVANEX.CFG ORVANEX.COM ${expected#LICENSE.TXT ORVANEX.CFG }"
  [ "$listing" = "$expected" ] ||
    { echo "test-windows: $zip holds: $listing" >&2; exit 1; }

  # Every program the zip holds, so that one added later is checked too.
  echo "== Windows build $target: the zip's programs against Windows XP"
  unpacked=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-zip-XXXXXX")
  (cd "$unpacked" && cmake -E tar xf "$top/$zip")
  programs=("$unpacked"/*.exe)
  tests/windows/xp_imports_test.sh "$objdump" "${programs[@]}"
  rm -rf "$unpacked"
  echo "windows $target: the zip's ${#programs[@]} programs ask KERNEL32 only for what Windows XP has"

  # The same sample board runs under both builds, and the results are compared.
  echo "== Windows build $target: the sample board, against the Linux build"
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-windows-XXXXXX")
  trap 'rm -rf "$scratch"; "$wineserver" -k >/dev/null 2>&1 || true' EXIT
  drive_c="$WINEPREFIX/drive_c"
  for board in "$drive_c" "$scratch"; do
    rm -rf "$board/PCB" "$board/WORK" "$board/NODE" "$board/BIN"
    cp -r examples/board/PCB examples/board/WORK examples/board/NODE examples/board/BIN "$board/"
    touch -d "2026-12-21 09:00" "$board/PCB/GEN/NEWS" "$board/PCB/GEN/BLT2"
    touch -d "2026-12-01 09:00" "$board/PCB/GEN/BLT4"
  done
  cp "$dir/orvanex.exe" "$drive_c/BIN/"
  cp build/orvanex "$scratch/BIN/"
  for mode in packet reply; do
    extra=()
    [ "$mode" = reply ] && extra=(/I)
    (cd "$drive_c/NODE" && "$wine" ../BIN/orvanex.exe 'C:\WORK\' 'C:\WORK\FILES.LST' "${extra[@]}" >"$scratch/windows-$mode.out")
    (cd "$scratch/NODE" && ORVANEX_DRIVE_C="$scratch" ../BIN/orvanex 'C:\WORK\' 'C:\WORK\FILES.LST' "${extra[@]}" >"$scratch/linux-$mode.out")
    cmp "$scratch/windows-$mode.out" "$scratch/linux-$mode.out"
  done
  diff -r "$drive_c/WORK" "$scratch/WORK"
  diff -r "$drive_c/NODE" "$scratch/NODE"

  # The bridge under wine serves packet mode on the sample board in wine's
  # drive C:, with a request written as ORVANEX.COM writes it.
  echo "== Windows build $target: the bridge serves a request"
  for board in "$drive_c" "$scratch"; do
    rm -rf "$board/WORK" "$board/NODE"
    cp -r examples/board/WORK examples/board/NODE "$board/"
  done
  cp "$dir/orvanex-bridge.exe" "$drive_c/BIN/"
  rm -rf "$drive_c/QUEUE" && mkdir "$drive_c/QUEUE"
  "$wine" 'C:\BIN\orvanex-bridge.exe' 'C:\QUEUE' </dev/null >/dev/null 2>"$scratch/bridge.err" &
  bridge=$!
  bridge_answers "$drive_c/QUEUE" 00000001
  diff -r "$drive_c/WORK" "$scratch/WORK"
  diff -r "$drive_c/NODE" "$scratch/NODE"

  # The board's drive C: in a folder below others, as DOSBox on Windows mounts
  # one (the README's D:\DOSBOX\PCB): wine's C:\DOSBOX\PCB, mapped by
  # ORVANEX_DRIVE_C for the door and for the bridge, whose queue is on a drive
  # with no variable (wine's Z:, the Linux root). The door run directly stays
  # in C:\BIN, beside its configuration, on the mapped drive's letter; the
  # bridge and its door are on Z: too, as the README has them on a drive of
  # their own (the bridge takes its own names as it takes the board's).
  echo "== Windows build $target: the board's drive C: in a folder, through ORVANEX_DRIVE_C"
  mapped="$drive_c/DOSBOX/PCB"
  rm -rf "$drive_c/DOSBOX" "$drive_c/WORK" "$drive_c/NODE" && mkdir -p "$mapped"
  cp -r examples/board/PCB "$mapped/"
  touch -d "2026-12-21 09:00" "$mapped/PCB/GEN/NEWS" "$mapped/PCB/GEN/BLT2"
  touch -d "2026-12-01 09:00" "$mapped/PCB/GEN/BLT4"
  for board in "$mapped" "$scratch"; do
    rm -rf "$board/WORK" "$board/NODE"
    cp -r examples/board/WORK examples/board/NODE "$board/"
  done
  for mode in packet reply; do
    extra=()
    [ "$mode" = reply ] && extra=(/I)
    (cd "$mapped/NODE" && ORVANEX_DRIVE_C='C:\DOSBOX\PCB\' "$wine" 'C:\BIN\orvanex.exe' 'C:\WORK\' 'C:\WORK\FILES.LST' "${extra[@]}" >"$scratch/mapped-$mode.out")
    (cd "$scratch/NODE" && ORVANEX_DRIVE_C="$scratch" ../BIN/orvanex 'C:\WORK\' 'C:\WORK\FILES.LST' "${extra[@]}" >"$scratch/linux-$mode.out")
    cmp "$scratch/mapped-$mode.out" "$scratch/linux-$mode.out"
  done
  [ ! -e "$drive_c/WORK" ] && [ ! -e "$drive_c/NODE" ] ||
    { echo "test-windows: the mapped door wrote to the Windows drive C: itself" >&2; exit 1; }
  diff -r "$mapped/WORK" "$scratch/WORK"
  diff -r "$mapped/NODE" "$scratch/NODE"
  for board in "$mapped" "$scratch"; do
    rm -rf "$board/WORK" "$board/NODE"
    cp -r examples/board/WORK examples/board/NODE "$board/"
  done
  queue="$scratch/QUEUE" doors="$scratch/PROGRAMS"
  mkdir "$queue" "$doors"
  cp "$dir/orvanex.exe" "$dir/orvanex-bridge.exe" examples/board/BIN/orvanex.CFG "$doors/"
  ORVANEX_DRIVE_C='C:/DOSBOX/PCB' "$wine" "Z:${doors//\//\\}\\orvanex-bridge.exe" "Z:${queue//\//\\}" \
    </dev/null >/dev/null 2>"$scratch/bridge.err" &
  bridge=$!
  bridge_answers "$queue" 00000002
  diff -r "$mapped/WORK" "$scratch/WORK"
  diff -r "$mapped/NODE" "$scratch/NODE"
  rm -rf "$drive_c/DOSBOX"

  rm -rf "$scratch"
  "$wineserver" -k >/dev/null 2>&1 || true
  trap - EXIT
  echo "windows $target: a board's drive C: in a folder serves alike, the door run directly and through the bridge"
  echo "windows $target: the test suite passes under wine, the zip holds its files, and the sample board runs alike on both builds"
  echo "windows $target: the bridge serves a request under wine"
done
