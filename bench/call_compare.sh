#!/usr/bin/env bash
# The speed of a stored-procedure call, side by side with PostgreSQL.
#
# Starts a procedure server with a configuration of its own on the
# embedded database, builds and catalogs the procedure library of
# tests/host/sql/sql_call.procs (library sqlcall, entry Stretch) through it
# with Dorvik, as the tests do, and times N calls of
# Stretch (a Long and two small arrays) from a BASIC program run by Tavrun:
# one caller, then eight at once against eight workers (N/8 calls each).
# Where the PostgreSQL binaries are installed it starts a throw-away
# cluster (tests/dbclient/pg_cluster.sh), creates a PL/pgSQL function doing
# the same work and times the same N calls with pgbench over the Unix
# socket, with one client and with eight. It prints calls a second for
# both and stops everything it started; the last line gives our calls a
# second over PostgreSQL's (above 1: faster).
#
#   bench/call_compare.sh
#
# Environment: BUILD (the build tree, a Release build; default build-rel),
# N (calls, default 5000), CALLERS (the concurrent callers, default 8).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-rel}
calls=${N:-5000}
callers=${CALLERS:-8}
tavrun=$build/bin/Tavrun
server=$build/bin/tq5srv
builder=$build/bin/Dorvik
for program in "$tavrun" "$server" "$builder" "$build/function/libferrox.so"; do
  if [ ! -e "$program" ]; then
    echo "no $program (build Tavrun, tq5srv, Dorvik and ferrox in $build)" >&2
    exit 64
  fi
done

work=$(mktemp -d /tmp/tq5callbench.XXXXXX)
# The cluster's own directory (as root, its server runs as nobody).
pg_dir=$(mktemp -u /tmp/tq5callpg.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -d "$pg_dir" ] && "$root/tests/dbclient/pg_cluster.sh" stop "$pg_dir" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
# Calls a second: calls over the seconds between two times.
rate() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { if (b > a) printf "%.0f", n / (b - a); else print 0 }'; }

# --- the procedure server on the embedded database
mkdir -p "$work/db" "$work/procs"
export TQ5DBDIR=$work/db ODBCINI=$work/odbc.ini SPSERVER=$build
unset TQ5DBDFT PROMPTPW
: >"$ODBCINI"
cp "$root"/tests/host/sql/sql_call.procs/*.bas "$work/procs/"
cat >"$work/tq5srv.conf" <<CONF
procedure_dir = $work
procedure_dir = $build/function
builder = $(id -un)
build_root = $work
env = TQ5DBDIR
env = ODBCINI
env = SPSERVER
env = LANG
env = LC_ALL
env = LC_CTYPE
workers = $callers
CONF
"$server" "$work/tq5srv.conf" </dev/null >"$work/tq5srv.log" 2>&1 &
server_pid=$!
for _ in $(seq 400); do [ -S "$work/db/run/tq5srv.sock" ] && break; sleep 0.05; done
[ -S "$work/db/run/tq5srv.sock" ] || { echo "the procedure server did not start" >&2; cat "$work/tq5srv.log" >&2; exit 1; }
(cd "$work/procs" && "$builder" sqlcall Stretch "$work/procs" sample callee.bas 1 0 0 </dev/null >build.log 2>&1) ||
  { echo "the procedures do not build:" >&2; cat "$work/procs/build.log" "$work/tq5srv.log" >&2; exit 1; }

# A program that calls the procedure COUNT times, checking the last answer.
program() {  # file count
  sed -e "s/@COUNT@/$2/" >"$1" <<'BAS'
Sub Main()
  Dim factor As Long
  Dim values(1 To 4) As Long
  Dim weights(0 To 2) As Double
  Dim i As Long
  Dim k As Integer
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  For i = 1 To @COUNT@
    factor = 2
    For k = 1 To 4
      values(k) = k
    Next k
    For k = 0 To 2
      weights(k) = k + 1
    Next k
    EXEC SQL CALL sqlcall!Stretch(:factor, :values, :weights);
  Next i
  If factor <> 20 Then Print "wrong answer " & factor
  Exit Sub
failed:
  Print "SQL error " & sqlca.sqlcode & ": " & Trim$(sqlca.sqlerrmc)
End Sub
BAS
}

cd "$work" || exit 1
per_caller=$((calls / callers))
program one.bas 1
program many.bas "$calls"
program share.bas "$per_caller"
# Runs the program once; its output other than the host's closing line is
# a failure.
run() {
  local output
  output=$("$tavrun" "$root/INCLUDE/SQLCA.BAS $1" Main sample </dev/null 2>&1 | grep -v '^Basic Interpreter exits$')
  [ -z "$output" ] || { echo "$1: $output" >&2; return 1; }
}
run one.bas || exit 1
# A run's start (compile, connects) is the time of a run of one call; the
# calls are what a run of N takes beyond it.
start=$(now); run one.bas || exit 1; baseline=$(now)
start_many=$(now); run many.bas || exit 1; end_many=$(now)
ours1=$(rate $((calls - 1)) "$(awk -v a="$start" -v b="$baseline" -v c="$start_many" 'BEGIN { printf "%.6f", c + (b - a) }')" "$end_many")
# Eight runs started together take longer to start than one alone: the
# eight-caller line subtracts the time of eight concurrent one-call runs.
together() {  # program
  local pids=() failed=0 c pid
  for ((c = 0; c < callers; c++)); do run "$1" & pids+=($!); done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}
start_together=$(now); together one.bas || exit 1; baseline_together=$(now)
start_share=$(now); together share.bas || exit 1; end_share=$(now)
ours8=$(rate $((per_caller * callers - callers)) "$(awk -v a="$start_together" -v b="$baseline_together" -v c="$start_share" 'BEGIN { printf "%.6f", c + (b - a) }')" "$end_share")
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tq5srv, embedded database: one caller $ours1 calls/s, $callers callers $ours8 calls/s ($calls calls)"

# --- PostgreSQL
bin=
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  [ -x "$candidate/pgbench" ] && { bin=$candidate; break; }
done
if [ -z "$bin" ]; then
  echo "PostgreSQL: no binaries with pgbench; nothing to compare"
  echo "call_compare: one caller -, eight callers -"
  exit 0
fi
"$root/tests/dbclient/pg_cluster.sh" start "$pg_dir" >"$work/pg.log" 2>&1 && [ -f "$pg_dir/ready" ] ||
  { echo "the PostgreSQL cluster did not start" >&2; cat "$work/pg.log" >&2; exit 1; }
port=$(cat "$pg_dir/ready")
psql=("$bin/psql" -X -q -h "$pg_dir" -p "$port" -U tq5admin -d tq5test -v ON_ERROR_STOP=1)
"${psql[@]}" <<'SQL' || exit 1
CREATE FUNCTION stretch(factor int, vals int[], weights float8[]) RETURNS int AS $$
DECLARE
  total int := 0;
BEGIN
  FOR i IN array_lower(vals, 1) .. array_upper(vals, 1) LOOP
    vals[i] := vals[i] * factor;
    total := total + vals[i];
  END LOOP;
  FOR i IN array_lower(weights, 1) .. array_upper(weights, 1) LOOP
    weights[i] := weights[i] / 2;
  END LOOP;
  RETURN total;
END
$$ LANGUAGE plpgsql;
SQL
echo "SELECT stretch(2, ARRAY[1,2,3,4], ARRAY[1.0,2.0,3.0]::float8[]);" >"$work/call.sql"
pgbench_rate() {  # clients transactions-per-client
  "$bin/pgbench" -n -h "$pg_dir" -p "$port" -U tq5admin -c "$1" -j "$1" -t "$2" -f "$work/call.sql" tq5test 2>&1 |
    awk '/^tps = / { printf "%.0f", $3 }'
}
pg1=$(pgbench_rate 1 "$calls")
pg8=$(pgbench_rate "$callers" "$per_caller")
echo "PostgreSQL $("$bin/postgres" --version | awk '{ print $3 }'), pgbench over the Unix socket: one client $pg1 calls/s, $callers clients $pg8 calls/s"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo "call_compare: one caller $(ratio "$ours1" "$pg1"), eight callers $(ratio "$ours8" "$pg8")"
