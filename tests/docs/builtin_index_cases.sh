#!/usr/bin/env bash
# Runs scripts/builtin-index.sh on a small planted table and page: a page
# that describes every keyword and holds the index the script writes
# passes; a keyword without a row, a row naming no keyword and an index
# left behind each fail with a line naming the fault; writing the index
# mends the last.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/table.def" <<'TABLE'
BUILTIN(0, Abs, "Abs", Opcode, false, None)
BUILTIN(1, Hidden, nullptr, Plain, false, String, Variant)
BUILTIN(2, Left_, "Left$", Plain, false, String, String, Long)
BUILTIN(3, Get, "Get #", RecordIo, false, None, Integer)
TABLE

# page ROWS: a page whose built-in section holds ROWS, with an empty index.
page() {
  printf '# Page\n\n## Built-in routines\n\n### Text and files\n\n| routine | forms |\n|---|---|\n%s\n\n## Index\n\n<!-- builtin-index:begin -->\n<!-- builtin-index:end -->\n' \
    "$1" >"$work/page.md"
}

# expect NAME STATUS PATTERN [--check]: the script's status on the page, and
# a line of its output matching PATTERN when one is given.
expect() {
  local output status
  output=$("$script" ${4:-} "$work/page.md" "$work/table.def" 2>&1); status=$?
  if [[ $status -ne $2 ]] || { [[ -n "$3" ]] && ! grep -qE -- "$3" <<<"$output"; }; then
    echo "FAIL $1: status $status, output: $output"
    failures=$((failures + 1))
  fi
}

all='| `Abs` | `Abs(x)` |
| `Left$` | `Left$(text, n)` |
| `Get #` | `Get #n, , v` |'

page "$all"
expect "index left behind" 1 'index of built-in routines is out of date' --check
expect "index written" 0 ""
expect "index up to date" 0 "" --check
if ! grep -qF '[`Get #`](#text-and-files)' "$work/page.md"; then
  echo "FAIL index written: no link for Get # in $(cat "$work/page.md")"
  failures=$((failures + 1))
fi

page '| `Abs` | `Abs(x)` |
| `Get #` | `Get #n, , v` |'
expect "keyword without a row" 1 'the built-in Left\$ of .* has no entry'

page "$all
| \`Right\$\` | \`Right\$(text, n)\` |"
expect "row naming no keyword" 1 'Right\$ \(under Text and files\) is not a built-in'

exit $((failures > 0))
