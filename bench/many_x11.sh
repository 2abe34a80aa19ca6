#!/bin/sh
# COUNT clocks at once, against as many `xclock -digital -update 1`, on one
# Xvfb (1920 x 1200, no window manager): first COUNT clocks (each with a
# settings folder of its own, default format 1, laid out in a grid so that
# none covers another), then, once they are gone, COUNT xclocks in the same
# grid. For each group over SECONDS (default 60) after all have started:
# the server's CPU time above idle in ms a minute (the first field of
# /proc/PID/schedstat), the clients' CPU time in ms a minute per client and
# their resident memory (VmRSS) per client.
# Usage: bench/many_x11.sh BUILD_DIR [COUNT] [SECONDS]
set -eu
build=$(cd "${1:?usage: many_x11.sh BUILD_DIR [COUNT] [SECONDS]}" && pwd)
count=${2:-10}
seconds=${3:-60}
name=many_x11.sh
tools=xclock
XVFB_SCREEN=1920x1200x24
. "$(dirname "$0")/xvfb.sh"
server=${pids%% *}

cpu_ns() { awk '{print $1}' /proc/$1/schedstat; }
# Places the n-th client (from 0) in a grid of 380 x 40 cells.
cell() { echo "$(( ($1 % 5) * 380 )) $(( ($1 / 5) * 40 + 20 ))"; }

# Runs the group (devezar or xclock) and prints its line.
group() {
    started=""
    n=0
    while [ $n -lt "$count" ]; do
        set -- $(cell $n)
        if [ "$kind" = devezar ]; then
            mkdir -p "$folder/config$n"
            printf '[KEZ-Time]\nPosition=%s %s\n' "$1" "$2" >"$folder/config$n/devezar.ini"
            "$build/devezar" --config-dir "$folder/config$n" 2>/dev/null &
        else
            xclock -digital -update 1 -geometry "+$1+$2" 2>/dev/null &
        fi
        started="$started $!"
        n=$((n + 1))
    done
    pids="$started $pids"
    sleep $((3 + count / 10))  # all started and showing
    server_start=$(cpu_ns "$server")
    clients_start=0
    for pid in $started; do clients_start=$((clients_start + $(cpu_ns $pid))); done
    sleep "$seconds"
    server_end=$(cpu_ns "$server")
    clients_end=0
    rss=0
    for pid in $started; do
        clients_end=$((clients_end + $(cpu_ns $pid)))
        rss=$((rss + $(awk '/^VmRSS/ {print $2}' /proc/$pid/status)))
    done
    kill $started
    wait $started 2>/dev/null || true
    awk -v kind="$kind" -v n="$count" -v s="$seconds" -v server=$((server_end - server_start)) \
        -v idle="$idle_ns" -v clients=$((clients_end - clients_start)) -v rss="$rss" 'BEGIN {
            printf "%d %s: server %.1f ms a minute above idle; per client %.2f ms a minute, %d kB resident\n",
                n, kind, (server - idle * s) / 1e6 * 60 / s, clients / n / 1e6 * 60 / s, rss / n }'
}

sleep 1
idle_start=$(cpu_ns "$server")
sleep 10
idle_ns=$(( ($(cpu_ns "$server") - idle_start) / 10 ))  # a second's idle
kind=devezar group
sleep 2
kind=xclock group
