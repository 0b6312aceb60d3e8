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

# The median of the numbers given (words of the arguments), rounded.
median() {
  printf '%s\n' $* | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
