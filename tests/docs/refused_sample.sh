#!/usr/bin/env bash
# The user's guide shows what Tavrun prints when a data source's server is
# not running; this runs Tavrun so and compares, line for line, blank
# lines included (the server's socket directory is one of this run).
#
#   refused_sample.sh PAGE TAVRUN TOP
set -uo pipefail
page=$1
tavrun=$2
top=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The block after the sentence that names the data source pgdown.
awk '/data source `pgdown`/ { found = 1 } found && /^```/ { if (inside) exit; inside = 1; next } inside { print }' \
  "$page" | sed "s|/run/postgresql|$work/nosocket|" >"$work/expected"
[[ -s "$work/expected" ]] || { echo "FAIL: the page shows no pgdown sample"; exit 1; }
mkdir "$work/nosocket"
printf '[pgdown]\nDriver = PostgreSQL Unicode\nServername = %s/nosocket\nPort = 5432\nDatabase = shop\nUsername = ann\n' \
  "$work" >"$work/odbc.ini"
printf 'Sub Main()\n  Dim n As Long\n  EXEC SQL SELECT COUNT(*) INTO :n FROM tq5cli.procedures;\n  Print n\nEnd Sub\n' \
  >"$work/stock.bas"
(cd "$work" && env -u TQ5DBDFT -u PROMPTPW ODBCINI="$work/odbc.ini" TQ5DBDIR="$work" \
  "$tavrun" "$top/INCLUDE/SQLCA.BAS stock.bas" Main pgdown </dev/null >"$work/got" 2>&1)
status=$?
[[ $status -eq 3 ]] || { echo "FAIL: Tavrun exited $status, not 3"; cat "$work/got"; exit 1; }
diff "$work/expected" "$work/got" || { echo "FAIL: Tavrun printed otherwise than the page shows"; exit 1; }
echo "the guide's refused connection: as Tavrun prints it"
