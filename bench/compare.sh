#!/usr/bin/env bash
# Runs the speed programs of bench/programs through the test host and the
# same work in Lua 5.4 and Python 3 (the peer programs of the shared perf
# folder, when those interpreters are installed), RUNS times each, and prints
# the median whole-process times and the ratios host / peer.
#
#   bench/compare.sh [PROGRAM...]        default: fib calls loop sieve32k strings
#
# Environment: HOST (the test host binary, a Release build; default
# build-rel/tests/host/tq5_testhost), PERF_DIR (the peer programs; default
# ../shared/perf, looked for from the repository and its parent), RUNS
# (default 3), TIMEOUT (seconds a run may take, default 600), MEASURE
# (cpu: the process's user + system time, the default, steadier on a
# shared machine; wall: elapsed time).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
host=${HOST:-$root/build-rel/tests/host/tq5_testhost}
runs=${RUNS:-3}
limit=${TIMEOUT:-600}
measure_kind=${MEASURE:-cpu}
perf=${PERF_DIR:-}
if [ -z "$perf" ]; then
  for candidate in "$root/../shared/perf" "$root/../../shared/perf"; do
    if [ -d "$candidate" ]; then perf=$(cd "$candidate" && pwd); break; fi
  done
fi
programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=(fib calls loop sieve32k strings)

if [ ! -x "$host" ]; then
  echo "no test host at $host (build it: cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release)" >&2
  exit 64
fi

# Runs a command RUNS times; prints "median-seconds output" (output of the
# last run, lines joined by '/'), or "timeout" / "failed".
measure() {
  local times=() output status timing
  timing=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    output=$(/usr/bin/time -f '%e %U %S' -o "$timing" timeout "$limit" "$@" 2>/dev/null)
    status=$?
    [ $status -eq 124 ] && { rm -f "$timing"; echo "timeout"; return; }
    [ $status -ne 0 ] && { rm -f "$timing"; echo "failed"; return; }
    times+=($(awk -v kind="$measure_kind" 'END { printf "%d", 1000 * (kind == "wall" ? $1 : $2 + $3) }' "$timing"))
  done
  rm -f "$timing"
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%d.%03d %s\n' $((median / 1000)) $((median % 1000)) "$(echo "$output" | paste -sd/)"
}

ratio() {  # host-seconds peer-seconds (either may be "-", "timeout" or "failed")
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) printf "%.2fx", a / b; else print "-" }'
}

echo "seconds: $measure_kind, median of $runs; machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %10s %10s %10s %10s  %s\n' program host lua5.4 python3 host/lua host/py output
for program in "${programs[@]}"; do
  source_file=$root/bench/programs/$program.bas
  [ -f "$source_file" ] || { echo "no program $source_file" >&2; continue; }
  read -r host_time host_out <<<"$(measure "$host" "$source_file")"
  lua_time=- py_time=- peer_out=
  if [ -n "$perf" ] && command -v lua5.4 >/dev/null && [ -f "$perf/$program.lua" ]; then
    read -r lua_time peer_out <<<"$(measure lua5.4 "$perf/$program.lua")"
  fi
  if [ -n "$perf" ] && command -v python3 >/dev/null && [ -f "$perf/$program.py" ]; then
    read -r py_time peer_out <<<"$(measure python3 "$perf/$program.py")"
  fi
  note=$host_out
  [ -n "$peer_out" ] && [ "$host_out" != "$peer_out" ] && note="$host_out (peers: $peer_out)"
  printf '%-10s %10s %10s %10s %10s %10s  %s\n' "$program" "$host_time" "$lua_time" "$py_time" \
    "$(ratio "$host_time" "$lua_time")" "$(ratio "$host_time" "$py_time")" "$note"
done
