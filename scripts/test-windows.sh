#!/usr/bin/env bash
# Cross-builds Orvanex for Windows with mingw-w64 and runs the test suite under
# wine64, then runs orvanex.exe and the Linux build on the sample board and
# checks that both leave the same console output and files. Installs
# mingw-w64 and wine when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 || missing+=(wine64)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$jobs"

# A wine of our own, kept alive for the whole run: a cold start costs seconds.
# Its time zone has daylight saving time, so that the tests of file times
# see a summer and a winter offset.
export WINEPREFIX="$top/build-windows/wine" WINEDEBUG=-all TZ=Europe/Berlin
# Wine's own services start with the first program; start them here, away
# from the test runner's output, which they would otherwise keep open.
mkdir -p "$WINEPREFIX"
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -p >/dev/null 2>&1 </dev/null
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" build-windows/orvanex.exe --version >/dev/null 2>&1 </dev/null

ctest --test-dir build-windows --output-on-failure

# The same sample board runs under both builds, and the results are compared.
[ -x build/orvanex ] || { cmake -S . -B build >/dev/null && cmake --build build -j "$jobs" --target orvanex; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-windows-XXXXXX")
drive_c="$WINEPREFIX/drive_c"
for board in "$drive_c" "$scratch"; do
  rm -rf "$board/PCB" "$board/WORK" "$board/NODE" "$board/BIN"
  cp -r examples/board/PCB examples/board/WORK examples/board/NODE examples/board/BIN "$board/"
  touch -d "2026-12-21 09:00" "$board/PCB/GEN/NEWS" "$board/PCB/GEN/BLT2"
  touch -d "2026-12-01 09:00" "$board/PCB/GEN/BLT4"
done
cp build-windows/orvanex.exe "$drive_c/BIN/"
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
rm -rf "$scratch"
echo "windows: the test suite passes under wine, and the sample board runs alike on both builds"
