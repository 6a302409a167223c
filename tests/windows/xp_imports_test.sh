#!/usr/bin/env bash
# Reads the import table of each Windows program given and fails when it asks
# KERNEL32 for a function that Windows XP does not export (the list beside
# this script): such a program does not start on XP at all.
#   tests/windows/xp_imports_test.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
[ $# -gt 0 ] || { echo "xp imports: no program given" >&2; exit 1; }
missing=$(dirname "$0")/windows-xp-missing.txt
[ -s "$missing" ] || { echo "xp imports: no list $missing" >&2; exit 1; }

failed=0
for program in "$@"; do
  # The member names of the KERNEL32 block: "DLL Name: KERNEL32.dll", then one
  # "vma  hint  name" line a function, up to the next DLL's block.
  table=$("$objdump" -p "$program") || { echo "xp imports: $objdump cannot read $program" >&2; exit 1; }
  imported=$(awk '
    /^[[:space:]]*DLL Name:/ { kernel32 = (toupper($3) == "KERNEL32.DLL"); next }
    kernel32 && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print $3 }
  ' <<<"$table")
  [ -n "$imported" ] || { echo "xp imports: $program imports nothing from KERNEL32" >&2; failed=1; continue; }
  found=$(grep -xFf <(grep -vE '^(#|[[:space:]]*$)' "$missing") <<<"$imported" || true)
  if [ -n "$found" ]; then
    echo "xp imports: $(basename "$program") asks KERNEL32 for what Windows XP lacks:" $found >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "xp imports: $# programs import only what Windows XP has"
