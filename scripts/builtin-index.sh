#!/usr/bin/env bash
# Keeps the index of built-in routines in the language reference in step
# with the table of built-in slots. Every keyword of the table must have a
# row in one of the page's built-in tables (the rows of the section "##
# Built-in routines" whose first cell names routines in backticks), and
# every routine named there must be a keyword of the table. The index, the
# part of the page between the markers below, lists each keyword with a
# link to the group that describes it; this script writes it.
#
# Each row's result column (the third cell, with the cells of the rows
# under it whose first cell is empty) must say what the table gives: every
# result type of its routines' slots, "statement" for a slot without a
# result, "object" for New, and no other type, except where one of the
# routines is an operation the compiler types (an "Opcode" slot, whose
# result the table leaves to the compiler). No form in the second cell,
# "Name(a, b[, c])", may write more arguments than the table's slots of
# that name take (where the dispatcher takes them as written). And every
# keyword must be used
# in the program of at least one example of the page (a ```basic block
# after a line "<!-- example: ... -->"), so that the examples' run shows
# each routine at work.
#
#   scripts/builtin-index.sh [--check] [PAGE [TABLE]]
#
# Without --check the index is written into the page. With --check the page
# is left alone and the run fails when the index is not what it would write.
# Either way each fault above (a keyword without a row, a row naming no
# keyword, a result column or form that is not the table's, a keyword no
# example uses) is reported and the status is 1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [[ "${1:-}" == "--check" ]]; then check=1; shift; fi
page=${1:-$top/docs/language.md}
table=${2:-$top/symbols/builtin_slots.def}
begin='<!-- builtin-index:begin -->'
end='<!-- builtin-index:end -->'

# The keywords of the table, one a line: the third field of each BUILTIN
# line, when it is text and not nullptr.
keywords=$(sed -n 's/^BUILTIN([0-9]*, *[A-Za-z_]*, *"\([^"]*\)".*/\1/p' "$table" | sort -fu)

# "name<TAB>group" for every routine named in the first cell of a row of
# the built-in section, under the group heading above it.
described=$(awk '
  /^## / { inside = ($0 == "## Built-in routines"); next }
  !inside { next }
  /^### / { group = substr($0, 5); next }
  /^\| `/ {
    split($0, cells, "|"); cell = cells[2]
    while (match(cell, /`[^`]+`/)) {
      print substr(cell, RSTART + 1, RLENGTH - 2) "\t" group
      cell = substr(cell, RSTART + RLENGTH)
    }
  }
' "$page")

# Checks both lists against each other and writes the index: one line per
# initial letter, each keyword linked to the heading of its group (the
# anchor of a heading: lower case, blanks as "-", punctuation dropped).
# The faults go to the error output, and make the status 1.
problems=0
index=$(awk -F'\t' -v page="$page" -v table="$table" '
  FNR == NR { keyword[++count] = $1; known[$1] = 1; next }
  $1 == "" { next }
  {
    if (!($1 in group)) group[$1] = $2
    if (!($1 in known)) {
      print page ": " $1 " (under " $2 ") is not a built-in of " table > "/dev/stderr"
      faults = 1
    }
  }
  END {
    for (i = 1; i <= count; i++) {
      name = keyword[i]
      if (!(name in group)) {
        print page ": the built-in " name " of " table " has no entry" > "/dev/stderr"
        faults = 1
      }
      anchor = tolower(group[name]); gsub(/ /, "-", anchor); gsub(/[^a-z0-9-]/, "", anchor)
      link = "[`" name "`](#" anchor ")"
      letter = toupper(substr(name, 1, 1))
      if (letter != current) {
        if (line != "") print line
        current = letter; line = "- **" letter "** " link
      } else {
        line = line ", " link
      }
    }
    if (line != "") print line
    exit faults
  }
' <(printf '%s\n' "$keywords") <(printf '%s\n' "$described")) || problems=1

# "keyword<TAB>what the slot gives<TAB>its arguments" for each slot of the
# table: a type, "statement", "object" or "compiler"; the number of
# argument cells where the dispatcher takes them as they are written (the
# shapes Plain and InPlace), else "-".
slots=$(sed -n 's/^BUILTIN([0-9]*, *[A-Za-z_]*, *"\([^"]*\)", *\([A-Za-z]*\), *[a-z]*, *\([A-Za-z]*\)\(.*\)).*/\1\t\2\t\3\t\4/p' "$table" |
  awk -F'\t' '{
    print $1 "\t" ($2 == "Opcode" ? "compiler" : $2 == "New" ? "object" : $3 == "None" ? "statement" : $3) \
          "\t" ($2 == "Plain" || $2 == "InPlace" ? gsub(/,/, ",", $4) : "-")
  }')
awk -F'\t' -v page="$page" '
  FNR == NR {
    gives[$1] = gives[$1] " " $2; keywords[$1] = 1
    if ($3 != "-" && (!($1 in takes) || $3 > takes[$1])) takes[$1] = $3
    next
  }
  # The rows of the built-in section, a row under another with an empty
  # first cell belonging to the routines above it.
  /^## / { finish(); inside = ($0 == "## Built-in routines"); next }
  inside && /^\|/ {
    n = split($0, cells, "|")
    if (cells[2] ~ /`/) {
      finish(); routines = cells[2]; gsub(/^ +| +$/, "", routines); results = cells[4]; forms = cells[3]
    } else if (routines != "" && cells[2] ~ /^ *$/) {
      results = results " " cells[4]; forms = forms " " cells[3]
    }
    next
  }
  inside { finish() }
  # The programs of the examples, one text.
  /^<!-- example: / { example = 1; next }
  example && /^```basic$/ { program = 1; next }
  program && /^```/ { program = 0; example = 0; next }
  program { programs = programs "\n" $0 }
  function finish(   cell, name, said, declared, open, types, i, word, form, count) {
    if (routines == "") return
    # No form may write more arguments than the routine of its name takes.
    cell = forms
    while (match(cell, /`[^`]+`/)) {
      form = substr(cell, RSTART + 1, RLENGTH - 2); cell = substr(cell, RSTART + RLENGTH)
      name = form; sub(/[[(].*/, "", name)
      if (!(name in takes) || substr(form, length(name) + 1) !~ /^\[?\(/) continue
      count = arguments(substr(form, length(name) + 1))
      if (count > takes[name])
        fault("the form " form " writes " count " arguments; " name " takes at most " takes[name])
    }
    cell = routines; open = 0; declared = ""; split("", said)
    while (match(cell, /`[^`]+`/)) {
      name = substr(cell, RSTART + 1, RLENGTH - 2); cell = substr(cell, RSTART + RLENGTH)
      declared = declared gives[name]
      if (index(gives[name], "compiler")) open = 1
    }
    split(declared, types, " ")
    for (i in types) {
      word = types[i]
      if (word == "" || word == "compiler" || (word in said)) continue
      said[word] = 1
      if (!has(results, word)) fault("the result column of " routines " does not say " word)
    }
    if (!open) {
      n = split("Integer Long Single Double Currency String Variant statement object", words, " ")
      for (i = 1; i <= n; i++)
        if (has(results, words[i]) && !(words[i] in said))
          fault("the result column of " routines " says " words[i] ", which none of its slots gives")
    }
    routines = ""
  }
  # The arguments written in "(a, b[, c])": those between its outer
  # parentheses, optional ones included.
  function arguments(text,   depth, count, i, c, seen) {
    gsub(/[][]/, "", text)
    depth = 0; count = 0; seen = 0
    for (i = 1; i <= length(text); i++) {
      c = substr(text, i, 1)
      if (c == "(") { depth++; continue }
      if (c == ")") { if (--depth == 0) break; continue }
      if (depth == 1 && c == ",") count++
      else if (depth == 1 && c != " ") seen = 1
    }
    return seen ? count + 1 : 0
  }
  function has(text, word) { return text ~ ("(^|[^A-Za-z])" word "([^A-Za-z]|$)") }
  function fault(text) { print page ": " text > "/dev/stderr"; faults = 1 }
  END {
    finish()
    # A keyword is used where it stands as a word; one without "$" also
    # as the same name with "$" when the table has no keyword of that name.
    lower = tolower(programs)
    for (name in keywords) {
      pattern = tolower(name); gsub(/[$#.]/, "\\\\&", pattern)
      after = (name ~ /#$/) ? "" : ((name ~ /\$$/ || ((name "$") in keywords)) ? "([^a-z0-9_$]|$)" : "([^a-z0-9_]|$)")
      if (lower !~ ("(^|[^a-z0-9_$])" pattern after))
        fault("no example uses the built-in " name)
    }
    exit faults
  }
' <(printf '%s\n' "$slots") "$page" || problems=1

if ! grep -qxF -- "$begin" "$page" || ! grep -qxF -- "$end" "$page"; then
  echo "$page: the markers $begin and $end are missing"
  exit 1
fi
updated=$(awk -v begin="$begin" -v end="$end" -v index_text="$index" '
  $0 == begin { print; print index_text; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' "$page")

if [[ $check -eq 1 ]]; then
  if [[ "$updated" != "$(cat "$page")" ]]; then
    echo "$page: the index of built-in routines is out of date: run scripts/builtin-index.sh"
    problems=1
  fi
else
  printf '%s\n' "$updated" >"$page"
fi
exit $problems
