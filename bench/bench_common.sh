# What the call benchmarks share; sourced by them after they set root
# (the top of the checkout) and build (the build tree).

# Ends the script with 64 unless every file named after the first
# argument (what to build, for the message) is in place.
require_built() {
  local what=$1 program
  shift
  for program in "$@"; do
    if [ ! -e "$program" ]; then
      echo "no $program (build $what in $build)" >&2
      exit 64
    fi
  done
}

# Makes the work directory (work) and names the throw-away PostgreSQL
# cluster's (pg_dir; as root, its server runs as nobody) after the prefix
# given; whatever the script started there goes when it ends: the
# procedure server (server_pid), the cluster and the work directory.
make_work_area() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  chmod 755 "$work"
  pg_dir=$(mktemp -u "/tmp/$1pg.XXXXXX")
  server_pid=
  trap cleanup EXIT
}
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -d "$pg_dir" ] && "$root/tests/dbclient/pg_cluster.sh" stop "$pg_dir" >/dev/null 2>&1
  rm -rf "$work"
}

# Starts the procedure server (server_pid) on TQ5DBDIR with the procedure
# directory given and that of the build's functions, building into the
# first, with as many workers as callers (callers) and the configuration
# lines given after it; waits for its socket, or ends the script with 1.
start_server() {
  local procedures=$1
  shift
  {
    printf '%s\n' "procedure_dir = $procedures" "procedure_dir = $build/function" "builder = $(id -un)" \
      "build_root = $procedures"
    printf 'env = %s\n' TQ5DBDIR ODBCINI SPSERVER LANG LC_ALL LC_CTYPE
    printf '%s\n' "workers = $callers" "$@"
  } >"$work/tq5srv.conf"
  "$server" "$work/tq5srv.conf" </dev/null >"$work/tq5srv.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 400); do [ -S "$TQ5DBDIR/run/tq5srv.sock" ] && break; sleep 0.05; done
  [ -S "$TQ5DBDIR/run/tq5srv.sock" ] || { echo "the procedure server did not start" >&2; cat "$work/tq5srv.log" >&2; exit 1; }
}

# The median of the numbers given (words of the arguments), rounded.
median() {
  printf '%s\n' $* | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
