#!/usr/bin/env bash
# Runs each wrapper script of the README (an indented block that begins with
# "#!/bin/sh") as a board in a DOS emulator would call it, on a copy of the
# sample board as the emulator's drive C: ($HOME/.dosemu/drive_c). The
# system's folders the wrapper names (/usr/bin, /etc, /var) are taken inside
# a scratch folder: /usr/bin/orvanex is the built program, /etc/orvanex its
# sample configuration. Packet mode, then reply mode, must reach the farewell,
# list DOOR.ID and leave a line of each in the log the wrapper names.
set -euo pipefail
bin=$(cd "$1" && pwd)
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-wrapper-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "readme wrapper: $*" >&2; exit 1; }

# The blocks, each into a file of its own, without the README's indentation.
awk -v dir="$scratch" '
  /^    #!\/bin\/sh$/ { n++; file = dir "/wrapper" n ".sh"; inside = 1 }
  inside && !/^    / { inside = 0 }
  inside { sub(/^    /, ""); print > file }
' "$source/README.md"
wrappers=("$scratch"/wrapper*.sh)
[ -e "${wrappers[0]}" ] || fail "the README shows no wrapper"

for wrapper in "${wrappers[@]}"; do
  home="$scratch/home" root="$scratch/root"
  rm -rf "$home" "$root"
  mkdir -p "$home/.dosemu/drive_c" "$root/usr/bin" "$root/etc/orvanex" "$root/var/log/orvanex"
  cp -r "$source/examples/board/." "$home/.dosemu/drive_c"
  cp "$bin/orvanex" "$root/usr/bin/orvanex"
  cp "$source/examples/board/BIN/orvanex.CFG" "$root/etc/orvanex/orvanex.CFG"
  sed -e "s#/usr/bin/#$root/usr/bin/#g" -e "s#/etc/#$root/etc/#g" -e "s#/var/#$root/var/#g" \
    "$wrapper" >"$wrapper.here"
  log=$(sed -n 's/^export ORVANEX_LOG=\([^ ]*\).*/\1/p' "$wrapper.here")
  for args in "C:\\WORK\\ C:\\WORK\\FILES.LST" "C:\\WORK\\ C:\\WORK\\FILES.LST /I"; do
    # shellcheck disable=SC2086  # the board's words, as the emulator passes them
    out=$(cd "$scratch" && env -i HOME="$home" PATH=/usr/bin:/bin sh "$wrapper.here" $args 2>&1) ||
      fail "$(basename "$wrapper") $args exits non-zero: $out"
    grep -q 'Thank-you for using Orvanex!' <<<"$out" || fail "no farewell from $args: $out"
    if grep -q 'orvanex:' <<<"$out"; then fail "standard error from $args: $out"; fi
  done
  grep -q 'DOOR.ID' "$home/.dosemu/drive_c/WORK/FILES.LST" || fail "DOOR.ID not listed"
  if [ -n "$log" ]; then
    [ -f "$log" ] || fail "no log $log"
    grep -q ' packet JOHN Q PUBLIC: ' "$log" || fail "no packet line in the log: $(cat "$log")"
    grep -q ' reply JOHN Q PUBLIC: ' "$log" || fail "no reply line in the log: $(cat "$log")"
  fi
done
echo "readme wrapper: ${#wrappers[@]} wrapper ran packet and reply mode on the sample board"
