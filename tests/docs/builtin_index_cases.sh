#!/usr/bin/env bash
# Runs scripts/builtin-index.sh on a small planted table and page: a page
# that describes every keyword, says what each gives and uses each in an
# example, and holds the index the script writes, passes; a keyword without
# a row, a row naming no keyword, an index left behind, a result column
# that leaves out or adds a type, a form with more arguments than the
# routine takes, and a keyword that no example uses each
# fail with a line naming the fault; writing the index mends the index.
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

# page ROWS [PROGRAM]: a page whose built-in section holds ROWS and an
# example with PROGRAM (by default one using every keyword), with an empty
# index.
page() {
  local program=${2:-$'  Print Abs(-1); Left$("ab", 1)\n  Get #1, , v'}
  printf '# Page\n\n## Built-in routines\n\n### Text and files\n\n| routine | forms | result | what |\n|---|---|---|---|\n%s\n\n<!-- example: uses -->\n```basic\nSub Main()\n%s\nEnd Sub\n```\n\n## Index\n\n<!-- builtin-index:begin -->\n<!-- builtin-index:end -->\n' \
    "$1" "$program" >"$work/page.md"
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

all='| `Abs` | `Abs(x)` | as x | |
| `Left$` | `Left$(text, n)` | String | |
| `Get #` | `Get #n, , v` | statement | |'

page "$all"
expect "index left behind" 1 'index of built-in routines is out of date' --check
expect "index written" 0 ""
expect "index up to date" 0 "" --check
if ! grep -qF '[`Get #`](#text-and-files)' "$work/page.md"; then
  echo "FAIL index written: no link for Get # in $(cat "$work/page.md")"
  failures=$((failures + 1))
fi

page '| `Abs` | `Abs(x)` | as x | |
| `Get #` | `Get #n, , v` | statement | |'
expect "keyword without a row" 1 'the built-in Left\$ of .* has no entry'

page "$all
| \`Right\$\` | \`Right\$(text, n)\` | String | |"
expect "row naming no keyword" 1 'Right\$ \(under Text and files\) is not a built-in'

# The result column against the slots' results: one left out, one added
# (where the compiler types a routine, as Abs, the column is its own).
page "${all/| String |/| Variant |}"
expect "result left out" 1 'result column of `Left\$` does not say String'
expect "result added" 1 'result column of `Left\$` says Variant, which none of its slots gives'
page "${all/| as x |/| Double |}"
expect "compiler-typed result" 1 'index of built-in routines is out of date' --check
page "${all/| statement |/| |}
| | \`Get #n, v\` | statement | |"
expect "result in the row below" 1 'index of built-in routines is out of date' --check

# A form that writes more arguments than the slot takes (optional ones
# count).
page "${all/Left\$(text, n)/Left\$(text[, n, m])}"
expect "form with too many arguments" 1 'the form Left\$\(text\[, n, m\]\) writes 3 arguments; Left\$ takes at most 2'

# Each keyword used in an example; Left$ does not stand for Left, nor does
# a keyword named only in the table count.
page "$all" $'  Print Abs(-1); Left("ab", 1)\n  Get #1, , v'
expect "keyword no example uses" 1 'no example uses the built-in Left\$'
page "$all" $'  Print Abs(-1)\n  Get #1, , v'
expect "keyword only in the table" 1 'no example uses the built-in Left\$'

exit $((failures > 0))
