#!/usr/bin/env bash
# The speed of a stored-procedure call, side by side with PostgreSQL.
#
# Starts a procedure server with a configuration of its own on the
# embedded database, builds and catalogs the procedure library of
# tests/host/sql/sql_call.procs (library sqlcall, entry Stretch) through it
# with Dorvik, as the tests do, and times N calls of
# Stretch (a Long and two small arrays) from a BASIC program run by Tavrun:
# one caller, then eight at once against eight workers (N calls each).
# Where the PostgreSQL binaries are installed it starts a throw-away
# cluster (tests/dbclient/pg_cluster.sh), creates a PL/pgSQL function doing
# the same work and times the same calls with pgbench over the Unix
# socket, with one client and with eight (N transactions each). The two
# take turns over a few rounds; it prints each round's calls a second and
# the medians, and stops everything it started; the last line gives our
# median calls a second over PostgreSQL's (above 1: faster).
#
#   bench/call_compare.sh
#
# Environment: BUILD (the build tree, a Release build; default build-rel),
# N (each caller's calls, default 5000), CALLERS (the concurrent callers,
# default 8), ROUNDS (default 3).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-rel}
calls=${N:-5000}
callers=${CALLERS:-8}
rounds=${ROUNDS:-3}
tavrun=$build/bin/Tavrun
server=$build/bin/tq5srv
builder=$build/bin/Dorvik
. "$root/bench/bench_common.sh"
require_built "Tavrun, tq5srv, Dorvik and ferrox" "$tavrun" "$server" "$builder" "$build/function/libferrox.so"
make_work_area tq5callbench

# --- the procedure server on the embedded database
mkdir -p "$work/db" "$work/procs"
export TQ5DBDIR=$work/db ODBCINI=$work/odbc.ini SPSERVER=$build
unset TQ5DBDFT PROMPTPW
: >"$ODBCINI"
cp "$root"/tests/host/sql/sql_call.procs/*.bas "$work/procs/"
start_server "$work"
(cd "$work/procs" && "$builder" sqlcall Stretch "$work/procs" sample callee.bas 1 0 0 </dev/null >build.log 2>&1) ||
  { echo "the procedures do not build:" >&2; cat "$work/procs/build.log" "$work/tq5srv.log" >&2; exit 1; }

# A program that makes one call (its connection and the procedure's first
# load); given a GATE, it adds a line to GATE.ready and waits until the file
# GATE is there; then it times COUNT
# calls with Timer and prints "calls COUNT START END" (seconds since
# midnight), checking the last answer.
program() {  # file count gate
  sed -e "s/@COUNT@/$2/" -e "s|@GATE@|${3:-}|" >"$1" <<'BAS'
Sub Main()
  Dim factor As Long
  Dim values(1 To 4) As Long
  Dim weights(0 To 2) As Double
  Dim i As Long
  Dim k As Integer
  Dim started As Double, ended As Double
  Dim gate As String
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL CALL sqlcall!Stretch(:factor, :values, :weights);
  gate = "@GATE@"
  If gate <> "" Then
    Open gate & ".ready" For Append As #1
    Print #1, "ready"
    Close #1
    Do While Dir$(gate) = ""
    Loop
  End If
  started = Timer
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
  ended = Timer
  If factor <> 20 Then Print "wrong answer " & factor
  Print "calls"; @COUNT@; started; ended
  Exit Sub
failed:
  Print "SQL error " & sqlca.sqlcode & ": " & Trim$(sqlca.sqlerrmc)
End Sub
BAS
}

cd "$work" || exit 1
program one.bas "$calls"
program share.bas "$calls" "$work/go"
# Runs the program into out.CALLER;
# anything but its timing line and the host's closing line is a failure.
run() {  # program caller
  "$tavrun" "$root/INCLUDE/SQLCA.BAS $1" Main sample "$2" </dev/null >"out.$2" 2>&1
  if grep -v -e '^calls ' -e '^Basic Interpreter exits$' "out.$2" >&2 || ! grep -q '^calls ' "out.$2"; then
    echo "caller $2 failed" >&2
    return 1
  fi
}
# Calls a second over the callers' timing lines: every call over the time
# from the first start to the last end (a run over midnight counts on).
rate_of() {  # out files
  cat "$@" | awk '/^calls / { n += $2; s = $3; e = $4; if (e < s) e += 86400
                              if (!seen || s < first) first = s; if (!seen || e > last) last = e; seen = 1 }
                  END { if (seen && last > first) printf "%.0f", n / (last - first); else print 0 }'
}
ours_one() {
  run one.bas 0 || return 1
  rate_of out.0
}
# Eight callers start their timed calls together, once every one of them
# has connected and made its first call.
ours_many() {
  rm -f "$work/go" "$work/go.ready"
  local pids=() failed=0
  for ((c = 1; c <= callers; c++)); do run share.bas "$c" & pids+=($!); done
  for _ in $(seq 1200); do
    [ "$(cat "$work/go.ready" 2>/dev/null | wc -l)" -ge "$callers" ] && break
    sleep 0.05
  done
  : >"$work/go"
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ "$failed" = 0 ] || return 1
  rate_of $(for ((c = 1; c <= callers; c++)); do echo "out.$c"; done)
}

# --- PostgreSQL, where its binaries are installed
bin=
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  [ -x "$candidate/pgbench" ] && { bin=$candidate; break; }
done
if [ -n "$bin" ]; then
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
fi
pgbench_rate() {  # clients transactions-per-client
  "$bin/pgbench" -n -h "$pg_dir" -p "$port" -U tq5admin -c "$1" -j "$1" -t "$2" -f "$work/call.sql" tq5test 2>&1 |
    awk '/^tps = / { printf "%.0f", $3 }'
}

# The rounds take turns, each system going first in every other round, so
# that both meet the machine's changes of speed alike (on a virtual machine
# some processors may run at half speed for a while, and the slowest caller
# sets the eight callers' rate) and neither always runs after the other;
# each line's figure is its median over the rounds.
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
ours1s=() ours8s=() pg1s=() pg8s=()
ours_round() {
  local one many
  one=$(ours_one) || return 1
  many=$(ours_many) || return 1
  ours1s+=("$one") ours8s+=("$many")
}
pg_round() {
  [ -n "$bin" ] || return 0
  pg1s+=("$(pgbench_rate 1 "$calls")")
  pg8s+=("$(pgbench_rate "$callers" "$calls")")
}
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2 == 0)); then
    pg_round
    ours_round || exit 1
  else
    ours_round || exit 1
    pg_round
  fi
  line="round $round: tq5srv ${ours1s[-1]} and ${ours8s[-1]} calls/s"
  [ -n "$bin" ] && line="$line, PostgreSQL ${pg1s[-1]} and ${pg8s[-1]}"
  echo "$line"
done
ours1=$(median "${ours1s[@]}")
ours8=$(median "${ours8s[@]}")
echo "tq5srv, embedded database: one caller $ours1 calls/s, $callers callers $ours8 calls/s ($calls calls a caller, median of $rounds rounds)"
if [ -z "$bin" ]; then
  echo "PostgreSQL: no binaries with pgbench; nothing to compare"
  echo "call_compare: one caller -, eight callers -"
  exit 0
fi
pg1=$(median "${pg1s[@]}")
pg8=$(median "${pg8s[@]}")
echo "PostgreSQL $("$bin/postgres" --version | awk '{ print $3 }'), pgbench over the Unix socket: one client $pg1 calls/s, $callers clients $pg8 calls/s"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo "call_compare: one caller $(ratio "$ours1" "$pg1"), eight callers $(ratio "$ours8" "$pg8")"
