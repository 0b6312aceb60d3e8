#!/usr/bin/env bash
# Walks the user's guide's stored-procedure road as a reader would: saves
# the files the page shows, then runs the page's own commands (each ```sh
# block after a line "<!-- road -->", in page order) from a folder that
# stands for the top of the checkout, and compares what the programs print
# with the page.
#
#   run_guide_road.sh PAGE BUILD TOP CC [CFLAGS...]
#
# A file is a line "<!-- file: NAME -->" and the fenced block after it; the
# output of a program a line "<!-- output: NAME -->" and the block after
# it, which the command block naming NAME must print. Only what the page
# tells the reader to choose is replaced: the server directory /opt/tq5
# (here an install of the build tree BUILD into a directory of this run),
# the procedure directory /srv/tq5procs (a directory of this run) and the
# user ann (the user running it). The checkout's build/ is a link to
# BUILD, its other folders links to TOP's; HOME is a directory of this
# run. The page's cc is CC with CFLAGS added (the sanitizer build's
# callers need its compiler and flags).
set -uo pipefail
page=$1
build=$(cd "$2" && pwd)
top=$(cd "$3" && pwd)
c_compiler=$4
shift 4
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -f "$work/server.pid" ]] && server_pid=$(cat "$work/server.pid")
  [[ -n "$server_pid" ]] && sh "$top/tests/stop_process.sh" "$server_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -f "$work/top/tq5srv.log" ]] && { echo "--- the procedure server's output"; cat "$work/top/tq5srv.log"; }
  exit 1
}

user=$(id -un)
procs=$work/procs
server=$work/opt
cmake --install "$build" --prefix "$server" >"$work/install.out" 2>&1 ||
  fail "the install: $(cat "$work/install.out")"
checkout=$work/top
mkdir -p "$checkout/src" "$work/home" "$work/page"
ln -s "$build" "$checkout/build"
for entry in "$top"/*/; do
  entry=${entry%/}
  [[ "$(basename "$entry")" == build* ]] || ln -s "$entry" "$checkout/$(basename "$entry")"
done

# What the reader chose, put into a text of the page.
chosen() { sed -e "s|/opt/tq5|$server|g" -e "s|/srv/tq5procs|$procs|g" -e "s/\\bann\\b/$user/g" -e "s/\\bANN\\./${user^^}./g"; }

# Writes each file block to page/NAME, each output block to page/NAME.out
# and each road block to page/road.N.
awk -v dir="$work/page" '
  /^<!-- (file|output): [A-Za-z0-9_.]+ -->$/ { name = $3 ($2 == "output:" ? ".out" : ""); next }
  /^<!-- road -->$/ { name = "road." (++roads); next }
  name != "" && /^```/ { if (inside) { inside = 0; name = "" } else { inside = 1; printf "" > (dir "/" name) } next }
  inside { print > (dir "/" name) }
' "$page"
for file in tq5srv.conf greet.bas sums.bas additem.bas caller.bas caller.bas.out entries.c entries.c.out shout.c \
  shout.c.out owncommit.bas owncommit.bas.out road.1; do
  [[ -f "$work/page/$file" ]] || fail "the page shows no $file"
done

# The files, where the page saves them; src/sqlca.bas is the copy of
# INCLUDE/SQLCA.BAS that the page asks for.
chosen <"$work/page/tq5srv.conf" >"$checkout/tq5srv.conf"
chosen <"$work/page/caller.bas" >"$checkout/caller.bas"
cp "$work/page/entries.c" "$work/page/shout.c" "$checkout/"
cp "$work/page/greet.bas" "$work/page/sums.bas" "$checkout/src/"
cp "$top/INCLUDE/SQLCA.BAS" "$checkout/src/sqlca.bas"

# One shell runs every block, so that what one exports the next sees; each
# block's output goes to road.N.got and its status to road.N.status. A
# block that starts a program in the background is followed by a wait for
# the procedure server's socket.
{
  echo "cd '$checkout' || exit 1"
  echo "cc() { '$c_compiler' \"\$@\" $*; }"
  for block in $(cd "$work/page" && ls road.* | sort -t. -k2 -n); do
    echo "{"
    chosen <"$work/page/$block"
    echo "} >'$work/$block.got' 2>&1 </dev/null; echo \$? >'$work/$block.status'"
    echo "if [[ -n \"\${!:-}\" && ! -f '$work/server.pid' ]]; then echo \$! >'$work/server.pid'"
    echo "  for _ in \$(seq 1200); do [[ -S \"\$TQ5DBDIR/run/tq5srv.sock\" ]] && break; sleep 0.05; done; fi"
  done
} >"$work/road.sh"
env -u TQ5DBDFT -u PROMPTPW -u TQ5DBDIR -u SPSERVER HOME="$work/home" ODBCINI="$work/odbc.ini" \
  timeout 300 bash "$work/road.sh"
for status in "$work"/road.*.status; do
  block=${status%.status}
  [[ $(cat "$status") -eq 0 ]] ||
    fail "the commands of $(basename "$block") ended with status $(cat "$status"):
$(cat "$work/page/$(basename "$block")")
$(cat "$block.got")"
done
[[ -f "$work/server.pid" ]] || fail "no command of the page started the procedure server"

# What the programs printed: Dorvik's answer, and each program's output
# where the page shows it.
dorvik=$(grep -l 'Dorvik' "$work"/page/road.*) || fail "no command of the page runs Dorvik"
grep -q "^Server Library Build is successful!$" "$work/$(basename "$dorvik").got" ||
  fail "Dorvik: $(cat "$work/$(basename "$dorvik").got")"
for built in libmylib.so mylib.bof greet.bas sums.bas sqlca.bas; do
  [[ -f "$procs/mylib/$built" ]] || fail "the build wrote no $built"
done
for program in caller.bas entries.c shout.c; do
  block=$(grep -lF "${program%.*}" "$work"/page/road.* | tail -1)
  [[ -n "$block" ]] || fail "no command of the page runs $program"
  expected=$(chosen <"$work/page/$program.out")
  [[ $program == *.bas ]] && expected+=$'\nBasic Interpreter exits'
  got=$(cat "$work/$(basename "$block").got")
  [[ "$got" == *"$expected" ]] || fail "$program printed:
$got
not:
$expected"
done

# The page's AddItem, built into a library of its own on the road's server
# and called twice: the first call makes its table, and each adds a row.
items=$work/items
mkdir -p "$procs/items" "$items"
cp "$work/page/additem.bas" "$items/"
cp "$top/INCLUDE/SQLCA.BAS" "$items/sqlca.bas"
cat >"$items/add.bas" <<PROGRAM
Sub Main()
  Dim location As String * 250, item As String * 10, count As Long
  location = "$procs/items/items!AddItem"
  item = "bolts"
  EXEC SQL CALL :location(:item);
  Print "first:"; sqlca.sqlcode; RTrim\$(sqlca.sqlerrmc)
  item = "nuts"
  EXEC SQL CALL :location(:item);
  Print "second:"; sqlca.sqlcode; RTrim\$(sqlca.sqlerrmc)
  EXEC SQL SELECT COUNT(*) INTO :count FROM items;
  Print "items:"; count
End Sub
PROGRAM
(cd "$items" && env -u TQ5DBDFT -u PROMPTPW HOME="$work/home" ODBCINI="$work/odbc.ini" \
  TQ5DBDIR="$work/home/.local/share/tq5" timeout 120 bash -c \
  "'$build/bin/Dorvik' items AddItem '$procs/items' sample 'sqlca.bas|additem.bas' 0 0 0 &&
   '$build/bin/Tavrun' 'sqlca.bas add.bas' Main sample") >"$work/items.got" 2>&1 </dev/null
[[ "$(grep -E '^(first|second|items):' "$work/items.got")" == $'first: 0 \nsecond: 0 \nitems: 2 ' ]] ||
  fail "the page's AddItem:
$(cat "$work/items.got")"

# The page's C caller where nothing answers: a library that is not there,
# and a database directory where no server listens, each named with what
# is wrong.
(cd "$checkout" && env -u TQ5DBDFT HOME="$work/home" TQ5DBDIR="$work/home/.local/share/tq5" \
  timeout 60 ./shout "$procs/none/none!Shout") >"$work/none.got" 2>&1 </dev/null
grep -qxF "SQLCODE -444: no such library $procs/none/libnone.so" "$work/none.got" ||
  fail "a call of a missing library printed: $(cat "$work/none.got")"
mkdir -p "$work/idle"
(cd "$checkout" && env -u TQ5DBDFT HOME="$work/home" TQ5DBDIR="$work/idle" timeout 60 ./shout "$procs/mylib/mylib!Shout") \
  >"$work/idle.got" 2>&1 </dev/null
grep -qxF "SQLCODE -1032: no server listens on $work/idle/run/tq5srv.sock" "$work/idle.got" ||
  fail "a call with no server printed: $(cat "$work/idle.got")"

# The page's caller that reads, changes and commits around its calls of
# AddItem: no call waits on the caller's own transaction.
chosen <"$work/page/owncommit.bas" >"$items/owncommit.bas"
(cd "$items" && env -u TQ5DBDFT -u PROMPTPW HOME="$work/home" ODBCINI="$work/odbc.ini" \
  TQ5DBDIR="$work/home/.local/share/tq5" timeout 120 \
  "$build/bin/Tavrun" 'sqlca.bas owncommit.bas' Main sample) >"$work/owncommit.got" 2>&1 </dev/null
[[ "$(cat "$work/owncommit.got")" == "$(cat "$work/page/owncommit.bas.out")"$'\nBasic Interpreter exits' ]] ||
  fail "the page's owncommit.bas printed:
$(cat "$work/owncommit.got")
not:
$(cat "$work/page/owncommit.bas.out")"
echo "the guide's road: built, cataloged and called"
