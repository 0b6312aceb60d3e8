#!/usr/bin/env bash
# The speed of a stored procedure that runs SQL, side by side with what a
# user would pick instead.
#
# The procedure (BASIC, built by Dorvik through a procedure server of the
# script's own) inserts one row into a keyed table and reads it back by
# its key. A C caller calls it through sqleproc_api N times, timing its
# own calls after a first one (which connects and loads the procedure);
# eight callers start their timed calls together against eight workers.
#   - On PostgreSQL (a throw-away cluster, tests/dbclient/pg_cluster.sh,
#     reached through an ODBC data source over its Unix socket), against a
#     PL/pgSQL function doing the same work, run by pgbench with one client
#     and with eight (N transactions each). Beside it, pgbench sends the
#     procedure's statements one at a time, each waiting for its answer as
#     a procedure's do: BEGIN, the INSERT, the SELECT, COMMIT, and again
#     with the SAVEPOINT the ODBC driver sends before the SELECT. That is
#     the most any client that runs the statements outside the server can
#     make of this work: no caller, no interpreter, no driver.
#   - On the embedded database, against Python's sqlite3 doing the same
#     transaction (the insert, the read, the commit) N times on one
#     connection, with the same synchronous setting.
# Each line takes turns with its peer over a few rounds, each going first
# in every other round; the tables are emptied before each timed run. It
# prints each round's calls a second and the medians, and the ratios
# (ours over the peer's, above 1: faster), and stops what it started.
#
#   bench/sql_call_compare.sh
#
# Environment: BUILD (the build tree, default build-rel), N (each caller's
# calls, default 2000), CALLERS (default 8), ROUNDS (default 3), CC (the C
# compiler, default cc), CONNECTION_IDLE (the server's connection_idle,
# default 60; 0 opens a connection for every call, as a worker did before
# it kept them). To keep the run on some processors, start it
# under taskset: everything it starts inherits the set.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD:-$root/build-rel}" && pwd) || exit 64
calls=${N:-2000}
callers=${CALLERS:-8}
rounds=${ROUNDS:-3}
server=$build/bin/tq5srv
builder=$build/bin/Dorvik
. "$root/bench/bench_common.sh"
require_built "tq5srv, Dorvik, ferrox and tq5cli" "$server" "$builder" "$build/function/libferrox.so" "$build/dll/libtq5cli.so"
bin=
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  [ -x "$candidate/pgbench" ] && { bin=$candidate; break; }
done
[ -n "$bin" ] || { echo "no PostgreSQL binaries with pgbench" >&2; exit 64; }

make_work_area tq5sqlbench

# --- the PostgreSQL cluster and its data source
"$root/tests/dbclient/pg_cluster.sh" start "$pg_dir" >"$work/pg.log" 2>&1 && [ -f "$pg_dir/ready" ] ||
  { echo "the PostgreSQL cluster did not start" >&2; cat "$work/pg.log" >&2; exit 1; }
port=$(cat "$pg_dir/ready")
psql=("$bin/psql" -X -q -h "$pg_dir" -p "$port" -U tq5admin -d tq5test -v ON_ERROR_STOP=1)
export TQ5DBDIR=$work/db ODBCINI=$work/odbc.ini SPSERVER=$build
unset TQ5DBDFT PROMPTPW
mkdir -p "$TQ5DBDIR" "$work/procs/addpg" "$work/procs/addlite"
cat >"$ODBCINI" <<INI
[benchpg]
Driver = PostgreSQL Unicode
Servername = $pg_dir
Port = $port
Database = tq5test
Username = tq5admin
INI

# --- the tables, the PL/pgSQL function and its pgbench script
"${psql[@]}" <<'SQL' || exit 1
CREATE TABLE rows (id INTEGER PRIMARY KEY, note VARCHAR(20));
CREATE TABLE pgrows (id BIGINT PRIMARY KEY, note VARCHAR(20));
CREATE FUNCTION addrow(n BIGINT, s VARCHAR) RETURNS VARCHAR AS $$
DECLARE
  r VARCHAR;
BEGIN
  INSERT INTO pgrows (id, note) VALUES (n, s);
  SELECT note INTO r FROM pgrows WHERE id = n;
  RETURN r;
END
$$ LANGUAGE plpgsql;
SQL
printf '%s\n' '\set n random(1, 9000000000000000000)' "SELECT addrow(:n, 'x');" >"$work/addrow.sql"
printf '%s\n' '\set n random(1, 9000000000000000000)' 'BEGIN;' "INSERT INTO pgrows (id, note) VALUES (:n, 'x');" \
  'SELECT note FROM pgrows WHERE id = :n;' 'COMMIT;' >"$work/statements.sql"
sed 's/^SELECT note/SAVEPOINT s;\n&/' "$work/statements.sql" >"$work/savepoint.sql"
python3 - "$TQ5DBDIR/sample.db" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE rows (id INTEGER PRIMARY KEY, note VARCHAR(20))")
db.commit()
PY

# --- the procedure server, and the procedure built into both databases
start_server "$work/procs" "connection_idle = ${CONNECTION_IDLE:-60}"
for target in addpg:benchpg addlite:sample; do
  library=${target%%:*} database=${target#*:}
  cp "$root/INCLUDE/SQLCA.BAS" "$work/procs/$library/sqlca.bas"
  cat >"$work/procs/$library/addrow.bas" <<'BAS'
' Inserts the row n and reads its note back by the key.
Sub AddRow(n As Long, note As String, ind() As Integer, sqlca As SqlcaRecord)
  Dim text As String * 20
  text = note
  EXEC SQL INSERT INTO rows (id, note) VALUES (:n, :text);
  If sqlca.sqlcode < 0 Then Exit Sub
  EXEC SQL SELECT note INTO :text FROM rows WHERE id = :n;
  note = RTrim$(text)
End Sub
BAS
  (cd "$work/procs/$library" &&
    "$builder" "$library" AddRow "$work/procs/$library" "$database" "sqlca.bas|addrow.bas" 0 0 0 \
      </dev/null >build.log 2>&1) ||
    { echo "the procedure does not build on $database:" >&2; cat "$work/procs/$library/build.log" "$work/tq5srv.log" >&2; exit 1; }
done

# --- the C caller: "caller PROCEDURE DATABASE COUNT FIRST [GATE]" makes a
# first call, then (given a GATE, after adding a line to GATE.ready and
# waiting for the file GATE) COUNT calls with the keys FIRST on, and
# prints "calls COUNT START END" (seconds).
cat >"$work/caller.c" <<'C'
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <tq5sqleproc.h>

static union {
  struct sqlda area;
  char bytes[TQ5_SQLDA_SIZE(2)];
} input, output;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static void Describe(struct sqlda* area, int32_t* key, char* note, int16_t length) {
  memcpy(area->sqldaid, "SQLDA   ", 8);
  area->sqldabc = (int32_t)TQ5_SQLDA_SIZE(2);
  area->sqln = area->sqld = 2;
  area->sqlvar[0].sqltype = TQ5_SQLTYPE_INTEGER;
  area->sqlvar[0].sqllen = 4;
  area->sqlvar[0].sqldata = (char*)key;
  area->sqlvar[1].sqltype = TQ5_SQLTYPE_CHAR;
  area->sqlvar[1].sqllen = length;
  area->sqlvar[1].sqldata = note;
}

int main(int argc, char** argv) {
  int32_t key = 0;
  char note[20];
  struct sqlca ca;
  long count, i;
  double started, ended;
  if (argc < 5) return 2;
  Describe(&input.area, &key, note, sizeof note);
  Describe(&output.area, &key, note, sizeof note);
  sqleproc_set_database(argv[2]);
  count = atol(argv[3]);
  key = atoi(argv[4]) - 1;
  memset(note, ' ', sizeof note);
  memcpy(note, "first", 5);
  if (sqleproc_api(argv[1], NULL, &input.area, &output.area, &ca) != 0) {
    printf("SQLCODE %d: %.70s\n", (int)ca.sqlcode, ca.sqlerrmc);
    return 1;
  }
  if (argc > 5) {
    char ready[4096];
    FILE* file;
    snprintf(ready, sizeof ready, "%s.ready", argv[5]);
    file = fopen(ready, "a");
    if (file == NULL) return 1;
    fputs("ready\n", file);
    fclose(file);
    while (access(argv[5], F_OK) != 0) usleep(1000);
  }
  started = Now();
  for (i = 0; i < count; ++i) {
    key = atoi(argv[4]) + (int32_t)i;
    memset(note, ' ', sizeof note);
    memcpy(note, "x", 1);
    if (sqleproc_api(argv[1], NULL, &input.area, &output.area, &ca) != 0 || note[0] != 'x') {
      printf("SQLCODE %d: %.70s\n", (int)ca.sqlcode, ca.sqlerrmc);
      return 1;
    }
  }
  ended = Now();
  printf("calls %ld %.6f %.6f\n", count, started, ended);
  return 0;
}
C
"${CC:-cc}" -O2 -std=gnu99 -Wall -I"$root/dbclient" "$work/caller.c" -o "$work/caller" \
  -L"$build/dll" -ltq5cli -Wl,-rpath,"$build/dll" || exit 1

cd "$work" || exit 1
# Calls a second over the callers' timing lines: every call over the time
# from the first start to the last end.
rate_of() {
  cat "$@" | awk '/^calls / { n += $2; if (!seen || $3 < first) first = $3; if (!seen || $4 > last) last = $4; seen = 1 }
                  END { if (seen && last > first) printf "%.0f", n / (last - first); else print 0 }'
}
empty_tables() {
  "${psql[@]}" -c "TRUNCATE rows, pgrows" || return 1
  python3 -c "import sqlite3, sys; d = sqlite3.connect(sys.argv[1]); d.execute('DELETE FROM rows'); d.commit()" \
    "$TQ5DBDIR/sample.db"
}
# Our callers of the procedure on the database: one, or CALLERS at once.
ours() {  # library database callers
  local procedure="$work/procs/$1/$1!AddRow" many=$3 pids=() failed=0
  empty_tables || return 1
  rm -f go go.ready
  for ((c = 1; c <= many; c++)); do
    local gate=
    ((many > 1)) && gate=$work/go
    ./caller "$procedure" "$2" "$calls" $((c * 1000000 + 1)) $gate >"out.$c" 2>&1 & pids+=($!)
  done
  if ((many > 1)); then
    for _ in $(seq 1200); do
      [ "$(cat go.ready 2>/dev/null | wc -l)" -ge "$many" ] && break
      sleep 0.05
    done
    : >go
  fi
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  if [ "$failed" != 0 ]; then cat out.* >&2; return 1; fi
  rate_of $(for ((c = 1; c <= many; c++)); do echo "out.$c"; done)
}
# pgbench with one client or more; the function as pgbench calls it by
# default, the statements prepared (kept on the server as a worker keeps
# them), the best case for them.
pgbench_rate() {  # clients [statements|savepoint]
  local mode=()
  [ -n "${2:-}" ] && mode=(-M prepared)
  empty_tables || return 1
  "$bin/pgbench" -n "${mode[@]}" -h "$pg_dir" -p "$port" -U tq5admin -c "$1" -j "$1" -t "$calls" \
      -f "$work/${2:-addrow}.sql" tq5test 2>&1 |
    awk '/^tps = / { printf "%.0f", $3 }'
}
sqlite_rate() {
  empty_tables || return 1
  python3 - "$TQ5DBDIR/sample.db" "$calls" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA synchronous = FULL")
count = int(sys.argv[2])
started = time.time()
for n in range(1, count + 1):
    db.execute("INSERT INTO rows (id, note) VALUES (?, ?)", (n, "x"))
    db.execute("SELECT note FROM rows WHERE id = ?", (n,)).fetchone()
    db.commit()
print("%.0f" % (count / (time.time() - started)))
PY
}

echo "machine: $(grep -c ^processor /proc/cpuinfo) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg), this run on processors $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')"
declare -A got
measure() {  # name command...
  local name=$1 value
  shift
  value=$("$@") || { echo "$name failed" >&2; exit 1; }
  got[$name]="${got[$name]:-} $value"
}
for ((round = 1; round <= rounds; round++)); do
  pairs=("ours_pg1:ours addpg benchpg 1|pg1:pgbench_rate 1"
         "ours_pg8:ours addpg benchpg $callers|pg8:pgbench_rate $callers"
         "ours_lite1:ours addlite sample 1|lite1:sqlite_rate"
         "st1:pgbench_rate 1 statements|sv1:pgbench_rate 1 savepoint"
         "st8:pgbench_rate $callers statements|sv8:pgbench_rate $callers savepoint")
  for pair in "${pairs[@]}"; do
    first=${pair%%|*} second=${pair#*|}
    ((round % 2 == 0)) && { first=${pair#*|}; second=${pair%%|*}; }
    for step in "$first" "$second"; do
      # shellcheck disable=SC2086
      measure "${step%%:*}" ${step#*:}
    done
  done
  echo "round $round: PostgreSQL one caller ${got[ours_pg1]##* } vs pgbench ${got[pg1]##* };" \
       "$callers callers ${got[ours_pg8]##* } vs ${got[pg8]##* }; embedded ${got[ours_lite1]##* } vs sqlite3 ${got[lite1]##* } calls/s;" \
       "pgbench's statements one at a time ${got[st1]##* } and ${got[st8]##* }, with the savepoint ${got[sv1]##* } and ${got[sv8]##* }"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
for line in "PostgreSQL $("$bin/postgres" --version | awk '{ print $3 }'), one caller:ours_pg1:pg1:pgbench's PL/pgSQL function" \
            "PostgreSQL, $callers callers:ours_pg8:pg8:pgbench's PL/pgSQL function" \
            "embedded database, one caller:ours_lite1:lite1:Python's sqlite3"; do
  IFS=: read -r what mine theirs peer <<<"$line"
  a=$(median "${got[$mine]}") b=$(median "${got[$theirs]}")
  echo "sql_call_compare: $what: tq5srv $a calls/s, $peer $b: $(ratio "$a" "$b")x (median of $rounds rounds, $calls calls a caller)"
done
for line in "one client:st1:sv1:pg1" "$callers clients:st8:sv8:pg8"; do
  IFS=: read -r what plain saved function <<<"$line"
  a=$(median "${got[$plain]}") b=$(median "${got[$saved]}") f=$(median "${got[$function]}")
  echo "sql_call_compare: pgbench, $what, the statements one at a time: $a calls/s ($(ratio "$a" "$f")x its PL/pgSQL function)," \
       "with the driver's savepoint $b ($(ratio "$b" "$f")x)"
done
