#!/usr/bin/env bash
# Walks the user's guide's stored-procedure road with the files the page
# shows: starts the procedure server with the page's configuration, builds
# the page's procedures with Dorvik, calls them from the page's BASIC
# caller through Tavrun and from its C caller, and compares what each
# prints with the page. The C caller is compiled from the page against an
# install of the build tree into a prefix of this run, with nothing but
# the prefix's header and libraries, by the C compiler with the flags, and
# linked by the linker driver with its flags.
#
#   run_guide_road.sh PAGE SERVER_DIRECTORY TOP C_COMPILER "C_FLAGS" LINKER "LINK_FLAGS"
#
# A file is a line "<!-- file: NAME -->" and the fenced block after it; the
# output of a program a line "<!-- output: NAME -->" and the block after
# it. The page's server directory /opt/tq5, procedure directory
# /srv/tq5procs and user ann stand for the build tree, a directory of this
# run and the user running it.
set -uo pipefail
page=$1
server=$(cd "$2" && pwd)
top=$3
c_compiler=$4
c_flags=$5
linker=$6
link_flags=$7
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -f "$work/tq5srv.log" ]] && { echo "--- the procedure server's output"; cat "$work/tq5srv.log"; }
  exit 1
}

# Writes each file block to DIR/NAME and each output block to DIR/NAME.out.
awk -v dir="$work" '
  /^<!-- (file|output): [A-Za-z0-9_.]+ -->$/ { name = $3 ($2 == "output:" ? ".out" : ""); next }
  name != "" && /^```/ { if (inside) { inside = 0; name = "" } else { inside = 1; printf "" > (dir "/" name) } next }
  inside { print > (dir "/" name) }
' "$page"
for file in tq5srv.conf greet.bas sums.bas caller.bas caller.bas.out entries.c entries.c.out; do
  [[ -f "$work/$file" ]] || fail "the page shows no $file"
done

user=$(id -un)
procs=$work/procs
mkdir -p "$procs/mylib" "$work/src" "$work/db"
sed -e "s|/opt/tq5|$server|g" -e "s|/srv/tq5procs|$procs|g" \
    -e "s|^user = ann\$|user = $user|" -e "s|^builder = ann\$|builder = $user|" \
    "$work/tq5srv.conf" >"$work/server.conf"
sed "s/ANN\\./${user^^}./" "$work/caller.bas" >"$work/src/caller.bas"
cp "$work/greet.bas" "$work/sums.bas" "$work/src/"
cp "$top/INCLUDE/SQLCA.BAS" "$work/src/sqlca.bas"

export SPSERVER=$server TQ5DBDIR=$work/db ODBCINI=$work/odbc.ini
unset TQ5DBDFT PROMPTPW
: >"$ODBCINI"
cd "$work" || exit 1
timeout 600 "$server/bin/tq5srv" server.conf </dev/null >tq5srv.log 2>&1 &
server_pid=$!
for _ in $(seq 200); do
  [[ -S "$TQ5DBDIR/run/tq5srv.sock" ]] && break
  sleep 0.05
done
[[ -S "$TQ5DBDIR/run/tq5srv.sock" ]] || fail "the procedure server did not start"

"$server/bin/Dorvik" mylib "Shout AddMore Entries" "$procs/mylib" sample \
    "src/sqlca.bas|src/greet.bas|src/sums.bas" 1 0 0 </dev/null >dorvik.out 2>&1
status=$?
grep -q "^Server Library Build is successful!$" dorvik.out && [[ $status -eq 0 ]] ||
  fail "Dorvik (status $status): $(cat dorvik.out)"
for built in libmylib.so mylib.bof greet.bas sums.bas sqlca.bas; do
  [[ -f "$procs/mylib/$built" ]] || fail "the build wrote no $built"
done

cp caller.bas.out caller.expected
echo "Basic Interpreter exits" >>caller.expected
(cd src && "$server/bin/Tavrun" "sqlca.bas|caller.bas" Main sample </dev/null >../caller.got 2>&1)
status=$?
[[ $status -eq 0 ]] && cmp -s caller.got caller.expected ||
  fail "the BASIC caller (status $status): $(diff caller.expected caller.got)"

prefix=$work/prefix
cmake --install "$server" --prefix "$prefix" >install.out 2>&1 || fail "the install: $(cat install.out)"
# shellcheck disable=SC2086
"$c_compiler" $c_flags -I"$prefix/include" -c entries.c -o entries.o >cc.out 2>&1 &&
  "$linker" $link_flags entries.o -o entries -L"$prefix/dll" -ltq5cli -Wl,-rpath,"$prefix/dll" >>cc.out 2>&1 ||
  fail "the C caller does not compile: $(cat cc.out)"
expected=$(sed "s|/srv/tq5procs|$procs|g" entries.c.out)
got=$(./entries "$procs/mylib/mylib!Entries" sample 2>&1)
[[ "$got" == "$expected" ]] || fail "the C caller printed \"$got\", not \"$expected\""
echo "the guide's road: built, cataloged and called"
