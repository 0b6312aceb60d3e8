#!/usr/bin/env bash
# Sets the project up and runs the main job on the examples. It builds the
# server directory whole, so that the user's guide's install works after it.
#
# First the console host Tavrun compiles a BASIC source file with embedded
# SQL (after INCLUDE/SQLCA.BAS, its SQL communication area), precompiling
# its statements into a package of the embedded database "sample", and runs
# its Main procedure, which fills a table, lists it with a cursor and shows
# the results on the console.
#
# Then the build road: a procedure server starts with a configuration of
# the demo's own (the user as caller and builder, a build root, the server
# directory's function directory), Dorvik builds the stored procedures of
# examples/prices into a library there through the server's build service,
# which catalogs them, and a BASIC program run by Tavrun calls them with
# EXEC SQL CALL. The server is stopped and the demo's files removed however
# the demo ends.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
# The server directory whole: the programs the demo runs and what
# `cmake --install` lays out after it.
TARGETS="server_directory" bash scripts/setup.sh

echo "== embedded SQL: examples/orders.bas"
./build/bin/Tavrun "INCLUDE/SQLCA.BAS examples/orders.bas" Main sample </dev/null

echo
echo "== the build road: examples/prices built by Dorvik, called from examples/callprices.bas"
work=$(mktemp -d /tmp/tq5demo.XXXXXX)
server_pid=
stop() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

user=$(id -un)
export SPSERVER=$top/build TQ5PATH=$top/build TQ5DBDIR=$work/db LANG=${LANG:-C.UTF-8}
mkdir -p "$TQ5DBDIR" "$work/root/prices"
cat >"$work/tq5srv.conf" <<CONF
user = $user
builder = $user
build_root = $work/root
procedure_dir = $SPSERVER/function
procedure_dir = $work/root
env = SPSERVER
env = TQ5PATH
env = TQ5DBDIR
env = LANG
CONF
./build/bin/tq5srv "$work/tq5srv.conf" </dev/null >"$work/tq5srv.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do [ -S "$TQ5DBDIR/run/tq5srv.sock" ] && break; sleep 0.05; done
if [ ! -S "$TQ5DBDIR/run/tq5srv.sock" ]; then
  echo "the procedure server did not start:" >&2
  cat "$work/tq5srv.log" >&2
  exit 1
fi

(cd examples/prices && "$top/build/bin/Dorvik" prices "Gross Label" "$work/root/prices" sample prices.bas 1 0 0 </dev/null)
echo
./build/bin/Tavrun "INCLUDE/SQLCA.BAS examples/callprices.bas" Main sample </dev/null
