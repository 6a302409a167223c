#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program on
# the sample board. Then copies the source tree as a checkout made under
# umask 002 leaves it (files 0664, folders 0775), builds the Debian package
# from that copy, and checks that the package is the same as under any umask
# (conffiles 0644, folders 0755), that lintian accepts it and that the
# packaged program runs.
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
for f in bin/orvanex bin/orvanex-inspect bin/orvanex-bridge share/man/man1/orvanex.1.gz \
         share/man/man1/orvanex-inspect.1.gz share/man/man1/orvanex-bridge.1.gz \
         share/doc/orvanex/examples/orvanex.CFG share/doc/orvanex/copyright; do
  [ -e "$scratch/prefix/$f" ] || fail "$f not installed"
done
# What only the Debian package needs stays out of a plain install: the
# bridge's service and its environment among them, as the README says.
for f in share/lintian share/doc/orvanex/changelog.Debian.gz lib/systemd etc; do
  [ ! -e "$scratch/prefix/$f" ] || fail "a plain install holds $f, which belongs to the package only"
done
grep -q 'a plain install ships neither' "$source/README.md" || fail "the README does not say a plain install has no unit"
# The README's line that puts the unit in place after a plain install gives a
# unit that starts the installed bridge (checked with systemd-analyze, where
# it is, on a copy that names this install's prefix).
unit_line=$(grep -E "^ +sed 's#/usr/bin/orvanex-bridge#/usr/local/bin/orvanex-bridge#' " "$source/README.md" |
  sed -e 's/^ *//' -e 's/ | sudo tee .*//') || fail "the README has no line that puts the unit in place"
(cd "$source" && bash -c "$unit_line") >"$scratch/unit" || fail "the README's unit line: $unit_line"
grep -qx 'ExecStart=/usr/local/bin/orvanex-bridge ${ORVANEX_QUEUE}' "$scratch/unit" ||
  fail "the README's unit does not start /usr/local/bin/orvanex-bridge: $(grep ExecStart "$scratch/unit")"
if command -v systemd-analyze >/dev/null 2>&1; then
  mkdir "$scratch/units"
  sed "s#/usr/local/bin/#$scratch/prefix/bin/#" "$scratch/unit" >"$scratch/units/orvanex-bridge@.service"
  systemd-analyze verify --man=no "$scratch/units/orvanex-bridge@.service" >"$scratch/verify" 2>&1 ||
    { cat "$scratch/verify" >&2; fail "systemd-analyze rejects the unit"; }
  [ ! -s "$scratch/verify" ] || { cat "$scratch/verify" >&2; fail "systemd-analyze warns on the unit"; }
fi
[ "$("$scratch/prefix/bin/orvanex" --version)" = 'Orvanex Ver 1.00' ] || fail "installed --version"
[ "$("$scratch/prefix/bin/orvanex-bridge" --version)" = 'orvanex-bridge (Orvanex Ver 1.00)' ] ||
  fail "installed bridge --version"
# ORVANEX.COM comes with the examples when nasm built it.
if command -v nasm >/dev/null 2>&1; then
  [ -f "$scratch/prefix/share/doc/orvanex/examples/ORVANEX.COM" ] || fail "ORVANEX.COM not installed"
fi
# The README's install line strips the programs, which then still run.
cmake --install "$build" --prefix "$scratch/stripped" --strip >/dev/null
for program in orvanex orvanex-inspect orvanex-bridge; do
  [ "$(stat -c %s "$scratch/stripped/bin/$program")" -lt "$(stat -c %s "$scratch/prefix/bin/$program")" ] ||
    fail "--strip left bin/$program as large as without it"
done
[ "$("$scratch/stripped/bin/orvanex" --version)" = 'Orvanex Ver 1.00' ] || fail "stripped --version"
grep -q 'cmake --install build --strip' "$source/README.md" || fail "the README's install line lacks --strip"
# The sample configuration goes beside the program.
cp "$scratch/prefix/share/doc/orvanex/examples/orvanex.CFG" "$scratch/prefix/bin/"
mkdir "$scratch/board"
run_on_board "$scratch/prefix/bin/orvanex" "$scratch/board"
"$scratch/prefix/bin/orvanex-inspect" users "$scratch/board/NODE/USERS.SYS" >/dev/null || fail "installed inspect"
if command -v man >/dev/null 2>&1; then
  for page in orvanex orvanex-inspect orvanex-bridge; do
    MANPAGER=cat man -l "$scratch/prefix/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "man page $page"
  done
fi

# Builds the package from a copy of the source tree made under umask 002: its
# files are 0664 and its folders 0775 (the executable files 0775), as a
# checkout under that umask leaves them.
pack_under_umask_002() {
  local copy=$scratch/source
  (
    umask 002
    mkdir "$copy"
    for entry in CMakeLists.txt LICENSE README.md cmake docs dos examples packaging src; do
      cp -r --no-preserve=mode "$source/$entry" "$copy/"
    done
    (cd "$source" && find CMakeLists.txt LICENSE README.md cmake docs dos examples packaging src \
       -type f -perm -u+x -print0) | (cd "$copy" && xargs -0r chmod +x)
    [ "$(stat -c %a "$copy/packaging/debian/conffiles")" = 664 ] || fail "the copy's files are not 0664"
    [ "$(stat -c %a "$copy/docs")" = 775 ] || fail "the copy's folders are not 0775"
    cmake -S "$copy" -B "$scratch/source-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEX_TESTS=OFF \
      >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; fail "configure the copy"; }
    cmake --build "$scratch/source-build" -j 4 >"$scratch/build.log" 2>&1 ||
      { cat "$scratch/build.log" >&2; fail "build the copy"; }
    (cd "$scratch/source-build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
      { cat "$scratch/cpack.log" >&2; fail "cpack"; }
  )
}

if command -v dpkg-deb >/dev/null 2>&1; then
  pack_under_umask_002
  deb=$(ls "$scratch"/package/*.deb)
  arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
  [ "$(basename "$deb")" = "orvanex_1.0.0-1_$arch.deb" ] || fail "package file $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Package)" = orvanex ] || fail "the package is not named orvanex"
  [ "$(dpkg-deb -f "$deb" Version)" = 1.0.0-1 ] || fail "the package's version"
  dpkg-deb -c "$deb" >"$scratch/contents"
  for f in ./usr/bin/orvanex ./usr/bin/orvanex-inspect ./usr/bin/orvanex-bridge ./etc/orvanex/orvanex.CFG \
           ./etc/orvanex/bridge.conf ./usr/lib/systemd/system/orvanex-bridge@.service \
           ./usr/share/doc/orvanex/copyright ./usr/share/doc/orvanex/changelog.Debian.gz \
           ./usr/share/lintian/overrides/orvanex; do
    grep -q " $f\$" "$scratch/contents" || fail "package holds no $f"
  done
  # Every folder 0755; the programs 0755, every other file 0644.
  awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print }
       $1 ~ /^-/ && $NF ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print }
       $1 ~ /^-/ && $NF !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print }' \
    "$scratch/contents" >"$scratch/bad-modes"
  if [ -s "$scratch/bad-modes" ]; then cat "$scratch/bad-modes" >&2; fail "the package's modes above"; fi
  for f in /etc/orvanex/orvanex.CFG /etc/orvanex/bridge.conf; do
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx "$f" || fail "$f is not a conffile"
  done
  if command -v nasm >/dev/null 2>&1; then
    grep -q ' ./usr/share/doc/orvanex/examples/ORVANEX.COM$' "$scratch/contents" || fail "package holds no ORVANEX.COM"
  fi
  # The bridge's service is shipped, not enabled: no maintainer script starts it.
  if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -Eq '^\./(postinst|prerm|postrm)$'; then
    fail "the package has maintainer scripts"
  fi
  # The control files (conffiles among them) 0644, whatever mode their sources had.
  dpkg-deb --ctrl-tarfile "$deb" | tar -tv >"$scratch/control-contents"
  grep -q ' \./conffiles$' "$scratch/control-contents" || fail "the package has no conffiles"
  awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print } $1 ~ /^-/ && $1 != "-rw-r--r--" { print }' \
    "$scratch/control-contents" >"$scratch/bad-modes"
  if [ -s "$scratch/bad-modes" ]; then cat "$scratch/bad-modes" >&2; fail "the control files' modes above"; fi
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
