#!/usr/bin/env bash
# Runs scripts/test.sh (both legs, every test) while one busy loop per
# processor runs at the lowest priority beside it, so that every test runs
# on a machine whose processors are all in demand: a test that holds only
# on an idle machine fails here. The loops end with the script, however it
# ends; its status is the run's.
set -uo pipefail
loops=()
end_loops() {
  [ ${#loops[@]} -eq 0 ] && return
  kill "${loops[@]}" 2>/dev/null
  wait "${loops[@]}" 2>/dev/null
  loops=()
}
trap end_loops EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < $(nproc); i++)); do
  nice -n 19 bash -c 'while :; do :; done' &
  loops+=($!)
done
echo "=== ${#loops[@]} busy loops at the lowest priority"
bash "$(dirname "$0")/test.sh"
