#!/bin/sh
# How often the X server wakes for COUNT clocks (default 20) started at
# different moments of a second, each with a settings folder of its own,
# in one Xvfb: the server's voluntary context switches per second over
# SECONDS (default 10) with no client, then with the clocks. Clocks whose
# ticks fall on the wall clock's whole seconds wake it about once a second
# together, a few times a second as their requests come in; ticks counted
# from each start wake it COUNT times.
# Usage: bench/many_clocks_x11.sh BUILD_DIR [COUNT] [SECONDS]
set -eu
build=$(cd "${1:?usage: many_clocks_x11.sh BUILD_DIR [COUNT] [SECONDS]}" && pwd)
count=${2:-20}
seconds=${3:-10}
name=many_clocks_x11.sh
tools=""
. "$(dirname "$0")/xvfb.sh"
server=${pids%% *}

switches() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$server/status; }
# The server's wake-ups per second over the seconds.
measure() {
    start=$(switches)
    sleep "$seconds"
    echo $(( ($(switches) - start) / seconds ))
}

sleep 1
idle=$(measure)
i=0
while [ $i -lt "$count" ]; do
    mkdir -p "$folder/config$i"
    printf '[KEZ-Time]\nPosition=%d %d\nFormat7=1\n[Format7]\n1=$h2:$n2:$s2\n' \
        $(( (i % 8) * 120 )) $(( (i / 8) * 30 )) >"$folder/config$i/devezar.ini"
    "$build/devezar" --display-driver x11 --config-dir "$folder/config$i" >/dev/null 2>&1 &
    pids="$! $pids"
    i=$((i + 1))
    # Starts spread over the second: 1/COUNT of it apart.
    sleep "$(awk -v n="$count" 'BEGIN { printf "%.3f", 1.037 / n }')"
done
sleep 3  # all started and showing
with_clocks=$(measure)
echo "X server wake-ups per second over $seconds s: idle $idle, with $count clocks $with_clocks"
