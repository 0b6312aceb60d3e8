#!/bin/sh
# Ends a process a test started, whatever it does at exit (a sanitizer's
# checks there may hang it):
#   stop_process.sh PID [LOG]
# sends SIGTERM, and when the process is still there 10 s later, SIGKILL,
# to its process group when it leads one (the workers of a procedure
# server end with it), and says so on LOG (standard error unless given).
# A process that has ended (a zombie too) counts as gone.
pid=$1
log=${2:-/dev/stderr}
case $pid in
'' | *[!0-9]* | 0 | 1) echo "stop_process.sh: no process id: '$pid'" >&2; exit 2 ;;
esac
there() {
  { read -r stat <"/proc/$pid/stat"; } 2>/dev/null || return 1
  rest=${stat##*) }
  [ "${rest%% *}" != Z ]
}
group=$(ps -o pgid= -p "$pid" | tr -d ' ')
kill "$pid" 2>/dev/null || exit 0
until=$(($(date +%s) + 10))
while there; do
  if [ "$(date +%s)" -ge "$until" ]; then
    echo "process $pid did not end within 10 s of SIGTERM: killed" >>"$log"
    if [ "$group" = "$pid" ]; then kill -s KILL -- "-$pid"; else kill -s KILL "$pid"; fi 2>/dev/null
    exit 0
  fi
  sleep 0.1
done
