#!/usr/bin/env bash
# Runs scripts/check-layers.sh on small planted trees: a tree whose includes
# point down passes; an include up, one sideways and a folder of no layer
# each fail with a line naming the offence. In a git checkout only the
# tracked files count: a user's own folder and sources beside them do not.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# plant TREE FILE TEXT: writes TEXT into TREE/FILE.
plant() { mkdir -p "$1/$(dirname "$2")"; printf '%s\n' "$3" >"$1/$2"; }

# expect NAME TREE STATUS PATTERN: the script's status on TREE, and a line
# of its output matching PATTERN when one is given.
expect() {
  local output status
  output=$("$script" "$2" 2>&1); status=$?
  if [[ $status -ne $3 ]] || { [[ -n "$4" ]] && ! grep -qE "$4" <<<"$output"; }; then
    echo "FAIL $1: status $status, output: $output"
    failures=$((failures + 1))
  fi
}

base() {
  rm -rf "$work/tree"; mkdir -p "$work/tree"
  plant "$work/tree" foundation/zu.h '#pragma once'
  plant "$work/tree" values/bi.cpp '#include "foundation/zu.h"'
  plant "$work/tree" engine/zw.cpp '#include "values/bi.h"
#include "compiler/c.h"
#include "interpreter/i.h"'
  plant "$work/tree" tests/t.cpp '#include "engine/zw.h"'
}

base
expect "downward includes" "$work/tree" 0 ""

base
plant "$work/tree" values/up.cpp '#include "engine/zw.h"'
expect "upward include" "$work/tree" 1 '^values/up.cpp:1: includes engine/ \(up'

base
plant "$work/tree" compiler/side.h '  #  include "interpreter/bievsupport.h"'
expect "sideways include" "$work/tree" 1 '^compiler/side.h:1: includes interpreter/ \(sideways'

base
plant "$work/tree" orphan/h.cpp '#include "values/bi.h"'
expect "folder of no layer" "$work/tree" 1 '^orphan/: a folder of no layer'

base
plant "$work/tree" broker/b.cpp '#include "interpreter/i.h"'
expect "broker beside the evaluator" "$work/tree" 1 '^broker/b.cpp:1: includes interpreter/ \(sideways'

# A checkout of the planted tree where the user saved sources of their own:
# untracked, they are not the product's; once tracked, they are.
base
git -C "$work/tree" init -q
git -C "$work/tree" add .
plant "$work/tree" src/greet.bas 'Sub Main()'
plant "$work/tree" values/scratch.cpp '#include "engine/zw.h"'
expect "untracked user files" "$work/tree" 0 ""
git -C "$work/tree" add src/greet.bas
expect "tracked folder of no layer" "$work/tree" 1 '^src/: a folder of no layer'
git -C "$work/tree" rm -q --cached src/greet.bas
git -C "$work/tree" add values/scratch.cpp
expect "tracked upward include" "$work/tree" 1 '^values/scratch.cpp:1: includes engine/ \(up'

exit $((failures > 0))
