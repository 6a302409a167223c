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
  if grep -q 'not found' <<<"$out"; then fail "$program found no configuration: $out"; fi
  grep -q 'Thank-you for using Orvanex!' <<<"$out" || fail "no farewell from $program: $out"
  grep -q 'DOOR.ID' "$board/WORK/FILES.LST" || fail "$program listed no DOOR.ID"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/orvanex bin/orvanex-inspect share/man/man1/orvanex.1.gz share/man/man1/orvanex-inspect.1.gz \
         share/doc/orvanex/examples/orvanex.CFG share/doc/orvanex/copyright; do
  [ -e "$scratch/prefix/$f" ] || fail "$f not installed"
done
[ "$("$scratch/prefix/bin/orvanex" --version)" = 'Orvanex Ver 1.00' ] || fail "installed --version"
# The sample configuration goes beside the program.
cp "$scratch/prefix/share/doc/orvanex/examples/orvanex.CFG" "$scratch/prefix/bin/"
mkdir "$scratch/board"
run_on_board "$scratch/prefix/bin/orvanex" "$scratch/board"
"$scratch/prefix/bin/orvanex-inspect" users "$scratch/board/NODE/USERS.SYS" >/dev/null || fail "installed inspect"
if command -v man >/dev/null 2>&1; then
  for page in orvanex orvanex-inspect; do
    MANPAGER=cat man -l "$scratch/prefix/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "man page $page"
  done
fi

if command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null) || fail "cpack"
  deb=$(ls "$scratch"/package/*.deb)
  [ "$(basename "$deb")" = orvanex_1.0.0-1_amd64.deb ] || fail "package file $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Package)" = orvanex ] || fail "the package is not named orvanex"
  [ "$(dpkg-deb -f "$deb" Version)" = 1.0.0-1 ] || fail "the package's version"
  dpkg-deb -c "$deb" >"$scratch/contents"
  for f in ./usr/bin/orvanex ./usr/bin/orvanex-inspect ./etc/orvanex/orvanex.CFG \
           ./usr/share/doc/orvanex/copyright ./usr/share/doc/orvanex/changelog.Debian.gz; do
    grep -q " $f\$" "$scratch/contents" || fail "package holds no $f"
  done
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/orvanex/orvanex.CFG ||
    fail "/etc/orvanex/orvanex.CFG is not a conffile"
  dpkg-deb -x "$deb" "$scratch/root"
  if readelf -S "$scratch/root/usr/bin/orvanex" | grep -q debug_info; then fail "the programs are not stripped"; fi
  # The system's configuration, named by ORVANEX_CFG as a sysop may.
  mkdir "$scratch/board2"
  ORVANEX_CFG="$scratch/root/etc/orvanex/orvanex.CFG" run_on_board "$scratch/root/usr/bin/orvanex" "$scratch/board2"
  # Lintian accepts the package: nothing but what its overrides explain.
  if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$scratch/lintian" 2>&1 ||
      { cat "$scratch/lintian" >&2; fail "lintian"; }
    if grep -E '^[EW]: ' "$scratch/lintian" >&2; then fail "lintian reports the lines above"; fi
  else
    fail "lintian is not installed"
  fi
fi
echo "install test: passed"
