#!/usr/bin/env bash
# Lints every man page in the docs folder: groff's warnings (-ww) and
# mandoc's lint (its date too: "YYYY-MM-DD") print nothing, and the
# rendered text holds no words run together (an alternating-font macro such
# as .IR with a sentence on its line joins the words without blanks).
set -euo pipefail
docs=$1
failed=0
fail() { echo "man pages: $*" >&2; failed=1; }

for tool in groff mandoc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "man pages: $tool is not installed" >&2; exit 1; }
done
pages=("$docs"/*.[1-9])
[ -e "${pages[0]}" ] || { echo "man pages: none in $docs" >&2; exit 1; }

for page in "${pages[@]}"; do
  out=$(groff -man -ww -z "$page" 2>&1) || fail "groff fails on $page"
  [ -z "$out" ] || fail "groff warns on $page:"$'\n'"$out"

  rc=0
  out=$(mandoc -T lint -W warning "$page" 2>&1) || rc=$?
  # mandoc exits 2 for warnings alone, more for errors.
  [ "$rc" -le 2 ] || fail "mandoc finds errors in $page (exit $rc)"
  [ -z "$out" ] || fail "mandoc warns on $page:"$'\n'"$out"

  # The text without its overstrikes (bold and underline are "X\bX" and "_\bX").
  text=$(mandoc -T ascii "$page" | sed 's/.\x08//g')
  joined=$(grep -oE '[[:alpha:]]{21,}|[[:alpha:]]\.[[:upper:]][[:lower:]]{2,}' <<<"$text" || true)
  [ -z "$joined" ] || fail "$page renders words run together:"$'\n'"$joined"
done
[ "$failed" -eq 0 ] || exit 1
echo "man pages: ${#pages[@]} lint clean"
