#!/usr/bin/env bash
# The guide's table of the procedure server's keys against the server:
# "tq5srv --help" names every key of the table, the row of a key whose
# value has a rule gives that rule in parentheses, and each key whose row
# gives a range "(N to M)" takes its ends and stops the server with status
# 2 and the rule ("KEY must be N to M") just past them.
#
#   server_keys.sh TQ5SRV PAGE
set -uo pipefail
tq5srv=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rows of the table: "key|the rest of the row".
rows=$(awk '
  /^\| key \| meaning \| default \|$/ { table = 1; next }
  table && /^\|---/ { next }
  table && /^\| `[a-z_]+` \|/ { split($0, cell, "|"); gsub(/[` ]/, "", cell[2]); print cell[2] "|" $0; next }
  table { table = 0 }
' "$page")
if [[ -z "$rows" ]]; then
  echo "FAIL: the page has no table of the server's keys"
  exit 1
fi
help=$("$tq5srv" --help)
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# A configuration of the one line, and what the server says of it: its
# status and standard error. A configuration it takes would start a server,
# so the directory it would serve is one the check holds locked.
refusal() {
  printf '%s\n' "$1" >"$work/one.conf"
  TQ5DBDIR="$work/dbdir" timeout -k 10 60 "$tq5srv" "$work/one.conf" 2>&1 >/dev/null
  echo "status $?"
}
mkdir -p "$work/dbdir/run"
exec 9>"$work/dbdir/run/tq5srv.lock"
flock 9

while IFS='|' read -r key row; do
  [[ "$help" =~ (^|[^a-z_])$key([^a-z_]|$) ]] || fail "tq5srv --help does not name $key"
  # A value far too large: a key with a rule gives it, and so must its row.
  said=$(refusal "$key = 99999999999")
  if [[ "$said" =~ "$key must be "([^$'\n']*) ]]; then
    [[ "$row" == *"(${BASH_REMATCH[1]})"* ]] || fail "the row of $key does not give its rule: $said"
  fi
  [[ "$row" =~ \(([0-9]+)\ to\ ([0-9]+)\)\ \|[^|]*\|$ ]] || continue
  low=${BASH_REMATCH[1]} high=${BASH_REMATCH[2]}
  rule="$key must be $low to $high"
  for value in $((high + 1)) $((low > 0 ? low - 1 : high + 1)); do
    said=$(refusal "$key = $value")
    [[ "$said" == *"$rule"*"status 2" ]] || fail "$key = $value: $said"
  done
  for value in "$low" "$high"; do
    said=$(refusal "$key = $value")
    [[ "$said" != *"must be"* ]] || fail "$key = $value: $said"
  done
done <<<"$rows"
exit $((failures > 0))
