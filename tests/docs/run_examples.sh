#!/usr/bin/env bash
# Runs the examples of a documentation page through the console host and
# compares what each prints with the output the page shows for it.
#
#   run_examples.sh PAGE TAVRUN TOP
#
# An example is a line "<!-- example: NAME -->", then a ```basic block (the
# program, whose entry is Main) and then the next fenced block (its output,
# as Tavrun prints it but without the closing line "Basic Interpreter
# exits", which every run that ends well prints last). A marker "<!--
# example: NAME with FILE -->" compiles FILE of the checkout TOP (such as
# INCLUDE/SQLCA.BAS) before the program. Each example runs in a fresh
# directory of its own, which also holds its embedded database; its run
# must end with status 0. A marker ending in "status N -->" (after the
# name, or after FILE) shows a run that ends with status N: its output is
# shown whole, closing line included.
set -uo pipefail
page=$1
tavrun=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
top=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes each example's program to DIR/NAME.bas and its output to
# DIR/NAME.expected; prints a line per example in page order: its name,
# the status its run ends with, then the file compiled before it when
# there is one.
extract() {
  awk -v dir="$1" '
    /^<!-- example: [A-Za-z0-9_]+ (with [^ ]+ )?(status [0-9]+ )?-->$/ {
      name = $3; before = ""; status = 0; i = 4
      if ($i == "with") { before = " " $(i + 1); i += 2 }
      if ($i == "status") status = $(i + 1)
      state = "program"; next
    }
    state != "" && /^```/ {
      if (!inside) { inside = 1; next }
      inside = 0
      if (state == "program") { state = "output" } else { print name, status before; state = "" }
      next
    }
    inside && state == "program" { print > (dir "/" name ".bas") }
    inside && state == "output" { print > (dir "/" name ".expected") }
    END { if (state != "") { print "example " name " is not complete" > "/dev/stderr"; exit 1 } }
  ' "$page"
}

examples=$(extract "$work") || exit 1
if [[ -z "$examples" ]]; then
  echo "no examples in $page"
  exit 1
fi
failures=0
while read -r name expected_status before; do
  run="$work/$name.run"
  if ! mkdir "$run" 2>/dev/null; then
    echo "FAIL example $name: a second example of that name"
    failures=$((failures + 1))
    continue
  fi
  cp "$work/$name.bas" "$run/"
  files="$name.bas"
  if [[ -n "$before" ]]; then
    cp "$top/$before" "$run/"
    files="$(basename "$before")|$files"
  fi
  [[ -f "$work/$name.expected" ]] || : >"$work/$name.expected"
  [[ $expected_status -ne 0 ]] || echo "Basic Interpreter exits" >>"$work/$name.expected"
  (cd "$run" && TQ5DBDIR=$run "$tavrun" "$files" Main sample </dev/null >"$work/$name.out" 2>&1)
  status=$?
  if [[ $status -ne $expected_status ]] || ! cmp -s "$work/$name.out" "$work/$name.expected"; then
    echo "FAIL example $name (status $status):"
    diff "$work/$name.expected" "$work/$name.out"
    failures=$((failures + 1))
  fi
done <<<"$examples"
exit $((failures > 0))
