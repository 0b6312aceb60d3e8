#!/usr/bin/env bash
# Runs the speed programs of bench/programs through the test host and the
# same work in Lua 5.4 and Python 3 (the peer programs beside each one,
# NAME.lua and NAME.py, when those interpreters are installed), RUNS times
# each, taking turns, and prints the median whole-process times and the
# ratios host / peer.
#
#   bench/compare.sh [PROGRAM...]        default: fib calls loop sieve32k strings format
#
# Environment: HOST (the test host binary, a Release build; default
# build-rel/tests/host/tq5_testhost), RUNS (default 3), TIMEOUT (seconds a run may take, default 600), MEASURE
# (cpu: the process's user + system time, the default, steadier on a
# shared machine; wall: elapsed time).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
host=${HOST:-$root/build-rel/tests/host/tq5_testhost}
runs=${RUNS:-3}
limit=${TIMEOUT:-600}
measure_kind=${MEASURE:-cpu}
programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=(fib calls loop sieve32k strings format)

if [ ! -x "$host" ]; then
  echo "no test host at $host (build it: cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release)" >&2
  exit 64
fi

# Runs a command once; prints "milliseconds output" (output lines joined by
# '/'), or "timeout" / "failed".
run_once() {
  local output status timing
  timing=$(mktemp)
  output=$(/usr/bin/time -f '%e %U %S' -o "$timing" timeout "$limit" "$@" 2>/dev/null)
  status=$?
  if [ $status -eq 124 ]; then echo "timeout"
  elif [ $status -ne 0 ]; then echo "failed"
  else
    printf '%s %s\n' "$(awk -v kind="$measure_kind" 'END { printf "%d", 1000 * (kind == "wall" ? $1 : $2 + $3) }' "$timing")" \
      "$(echo "$output" | paste -sd/)"
  fi
  rm -f "$timing"
}

# The median of the milliseconds given, as seconds.
median_seconds() {
  local median
  median=$(printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p")
  printf '%d.%03d\n' $((median / 1000)) $((median % 1000))
}

seconds_of() {  # engine: its median, "timeout" / "failed", or "-" when it did not run
  if [ -n "${stopped[$1]:-}" ]; then echo "${stopped[$1]}"
  elif [ -n "${times[$1]:-}" ]; then median_seconds ${times[$1]}
  else echo "-"; fi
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
  # The engines take turns, run by run, so that a machine whose speed drifts
  # meanwhile weighs on each of them alike.
  commands=(host "$host" "$source_file")
  peer=$root/bench/programs/$program
  if command -v lua5.4 >/dev/null && [ -f "$peer.lua" ]; then
    commands+=(lua lua5.4 "$peer.lua")
  fi
  if command -v python3 >/dev/null && [ -f "$peer.py" ]; then
    commands+=(py python3 "$peer.py")
  fi
  declare -A times=() outputs=() stopped=()
  for ((i = 0; i < runs; i++)); do
    for ((c = 0; c < ${#commands[@]}; c += 3)); do
      engine=${commands[c]}
      [ -n "${stopped[$engine]:-}" ] && continue
      read -r milliseconds output <<<"$(run_once "${commands[c + 1]}" "${commands[c + 2]}")"
      if [[ $milliseconds =~ ^[0-9]+$ ]]; then
        times[$engine]+=" $milliseconds"
        outputs[$engine]=$output
      else
        stopped[$engine]=$milliseconds
      fi
    done
  done
  host_time=$(seconds_of host) lua_time=$(seconds_of lua) py_time=$(seconds_of py)
  host_out=${outputs[host]:-$host_time}
  peer_out=${outputs[py]:-${outputs[lua]:-}}
  note=$host_out
  [ -n "$peer_out" ] && [ "$host_out" != "$peer_out" ] && note="$host_out (peers: $peer_out)"
  printf '%-10s %10s %10s %10s %10s %10s  %s\n' "$program" "$host_time" "$lua_time" "$py_time" \
    "$(ratio "$host_time" "$lua_time")" "$(ratio "$host_time" "$py_time")" "$note"
done
