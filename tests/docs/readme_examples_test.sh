#!/usr/bin/env bash
# Runs every line of the README that begins with "orvanex-inspect" (after its
# indentation), as written, on a copy of the sample board: from its node
# folder NODE, with ORVANEX_DRIVE_C=.. (the board's drive C: is the folder
# above it), as the README says, and the built inspect tool first on the PATH.
# Each must exit 0; and the README shows each of the tool's five commands.
set -euo pipefail
bin=$(cd "$1" && pwd)
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-readme-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

[ -x "$bin/orvanex-inspect" ] || { echo "readme examples: no $bin/orvanex-inspect" >&2; exit 1; }
cp -r "$source/examples/board/." "$scratch"
mapfile -t lines < <(sed -n 's/^[[:blank:]]*\(orvanex-inspect\([[:blank:]].*\)\{0,1\}\)$/\1/p' "$source/README.md")
[ ${#lines[@]} -gt 0 ] || { echo "readme examples: the README has no orvanex-inspect line" >&2; exit 1; }

failed=0
for command in board users conferences reply door; do
  printf '%s\n' "${lines[@]}" | grep -Eq "^orvanex-inspect( --json)? $command( |$)" ||
    { echo "readme examples: no line shows orvanex-inspect $command" >&2; failed=1; }
done
for line in "${lines[@]}"; do
  rc=0
  (cd "$scratch/NODE" && PATH="$bin:$PATH" ORVANEX_DRIVE_C=.. bash -o pipefail -c "$line") \
    >"$scratch/out" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "readme examples: exit $rc from: $line" >&2
    cat "$scratch/out" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "readme examples: ${#lines[@]} lines ran"
