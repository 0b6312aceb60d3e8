#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the database client's tests.
#   pg_cluster.sh start DIR   makes and starts a cluster in DIR (a socket in
#                             DIR, no TCP), with the database tq5test, the
#                             superuser tq5admin (trusted) and the user
#                             alice (password alicepw); writes DIR/ready
#   pg_cluster.sh database DIR NAME
#                             makes the database NAME afresh (dropped first
#                             when it exists), owned by tq5admin
#   pg_cluster.sh restart DIR stops it (ending every session) and starts it
#                             again
#   pg_cluster.sh stop DIR    stops it and removes DIR
# Without the PostgreSQL binaries, start says so and leaves no DIR/ready, and
# the tests skip. As root, the cluster runs as the user nobody.
set -euo pipefail
command=$1
dir=$2
port=54329

bin=
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  [ -x "$candidate/initdb" ] && { bin=$candidate; break; }
done
if [ -z "$bin" ] && command -v initdb >/dev/null 2>&1; then
  bin=$(dirname "$(command -v initdb)")
fi

as=()
if [ "$(id -u)" = 0 ]; then as=(runuser -u nobody --); fi

case $command in
start)
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -z "$bin" ]; then
    echo "PostgreSQL binaries absent: the PostgreSQL tests will be skipped"
    exit 0
  fi
  [ ${#as[@]} -gt 0 ] && chown nobody "$dir"
  "${as[@]}" "$bin/initdb" -D "$dir/data" -U tq5admin -A trust --no-sync -E UTF8 \
      --no-instructions >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; exit 1; }
  cat >"$dir/data/pg_hba.conf" <<HBA
local all tq5admin trust
local all all scram-sha-256
HBA
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
      -o "-k $dir -p $port -c listen_addresses= -c fsync=off -c max_connections=40" start ||
      { cat "$dir/server.log"; exit 1; }
  psql=("${as[@]}" "$bin/psql" -X -q -h "$dir" -p "$port" -U tq5admin -v ON_ERROR_STOP=1)
  "${psql[@]}" -d postgres -c "CREATE DATABASE tq5test" \
      -c "CREATE ROLE alice LOGIN PASSWORD 'alicepw'"
  "${psql[@]}" -d tq5test -c "GRANT ALL ON DATABASE tq5test TO alice" \
      -c "GRANT ALL ON SCHEMA public TO alice"
  echo "$port" >"$dir/ready"
  ;;
database)
  name=$3
  [ -f "$dir/ready" ] || { echo "no cluster in $dir" >&2; exit 1; }
  psql=("${as[@]}" "$bin/psql" -X -q -h "$dir" -p "$(cat "$dir/ready")" -U tq5admin -v ON_ERROR_STOP=1)
  "${psql[@]}" -d postgres -c "DROP DATABASE IF EXISTS \"$name\"" -c "CREATE DATABASE \"$name\""
  ;;
restart)
  [ -f "$dir/ready" ] || { echo "no cluster in $dir" >&2; exit 1; }
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -s restart
  ;;
stop)
  # An immediate stop, bounded; a server still there after it is killed, so
  # that no run leaves one behind.
  if [ -n "$bin" ] && [ -d "$dir/data" ]; then
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -s -t 30 stop || {
      server=$(head -1 "$dir/data/postmaster.pid" 2>/dev/null || true)
      [ -n "$server" ] && sh "$(dirname "$0")/../stop_process.sh" "$server"
    }
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pg_cluster.sh start|restart|stop DIR | database DIR NAME" >&2
  exit 2
  ;;
esac
