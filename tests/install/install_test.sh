#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the Debian package,
# then runs the installed and the packaged program on the sample board.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() { echo "install test: $*" >&2; exit 1; }

# Runs packet mode of the program $1 on a copy of the sample board in $2.
run_on_board() {
  local program=$1 board=$2
  cp -r "$source/examples/board/." "$board"
  local out
  out=$(cd "$board/NODE" && ORVANEX_DRIVE_C="$board" "$program" 'C:\WORK\' 'C:\WORK\FILES.LST')
  grep -q 'Thank-you for using Orvanex!' <<<"$out" || fail "no farewell from $program: $out"
  grep -q 'DOOR.ID' "$board/WORK/FILES.LST" || fail "$program listed no DOOR.ID"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/orvanex bin/orvanex-inspect share/man/man1/orvanex.1 share/man/man1/orvanex-inspect.1 \
         share/doc/orvanex/examples/orvanex.CFG; do
  [ -e "$scratch/prefix/$f" ] || fail "$f not installed"
done
[ "$("$scratch/prefix/bin/orvanex" --version)" = 'Orvanex Ver 1.00' ] || fail "installed --version"
# The sample configuration goes beside the program.
cp "$scratch/prefix/share/doc/orvanex/examples/orvanex.CFG" "$scratch/prefix/bin/"
mkdir "$scratch/board"
run_on_board "$scratch/prefix/bin/orvanex" "$scratch/board"
"$scratch/prefix/bin/orvanex-inspect" users "$scratch/board/NODE/USERS.SYS" >/dev/null || fail "installed inspect"
if command -v man >/dev/null 2>&1; then
  MANPAGER=cat man -l "$scratch/prefix/share/man/man1/orvanex.1" >/dev/null 2>&1 || fail "man page"
fi

if command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null) || fail "cpack"
  deb=$(ls "$scratch"/package/*.deb)
  [ "$(dpkg-deb -f "$deb" Package)" = orvanex ] || fail "the package is not named orvanex"
  dpkg-deb -c "$deb" >"$scratch/contents"
  grep -q './usr/bin/orvanex$' "$scratch/contents" || fail "package holds no /usr/bin/orvanex"
  dpkg-deb -x "$deb" "$scratch/root"
  cp "$source/examples/orvanex.CFG" "$scratch/root/usr/bin/"
  mkdir "$scratch/board2"
  run_on_board "$scratch/root/usr/bin/orvanex" "$scratch/board2"
fi
echo "install test: passed"
