#!/bin/sh
# What the X server spends on the clock's ticks, against what it spends on
# `xclock -digital -update 1`: one Xvfb, its CPU time (the first field of
# /proc/PID/schedstat, nanoseconds) over SECONDS (default 30) with no
# client, then with the clock alone (showing FORMAT; none: default format
# 1), then with xclock alone, then with bench/x11_floor_probe alone (one
# PutImage of WIDTHxHEIGHT pixels a second, default 10x10: the least a
# clock can ask of the server); each figure is per second less the idle
# one.
# Usage: bench/server_x11.sh BUILD_DIR [FORMAT] [SECONDS] [WIDTHxHEIGHT]
set -eu
build=$(cd "${1:?usage: server_x11.sh BUILD_DIR [FORMAT] [SECONDS] [WIDTHxHEIGHT]}" && pwd)
format=${2:-}
seconds=${3:-30}
size=${4:-10x10}
name=server_x11.sh
tools=xclock
. "$(dirname "$0")/xvfb.sh"
server=${pids%% *}

mkdir -p "$folder/config"
if [ -n "$format" ]; then
    printf '[KEZ-Time]\nFormat7=1\n[Format7]\n1=%s\n' "$format" >"$folder/config/devezar.ini"
fi

cpu_ns() { awk '{print $1}' /proc/$server/schedstat; }
# The server's CPU time over the seconds, per second, in microseconds.
measure() {
    start=$(cpu_ns)
    sleep "$seconds"
    echo $(( ($(cpu_ns) - start) / seconds / 1000 ))
}

sleep 1
idle=$(measure)
"$build/devezar" --config-dir "$folder/config" &
clock=$!
pids="$clock $pids"
sleep 3  # started and showing
with_clock=$(measure)
kill "$clock"
wait "$clock" 2>/dev/null || true
xclock -digital -update 1 -geometry +0+100 &
other=$!
pids="$other $pids"
sleep 3
with_xclock=$(measure)
kill "$other"
wait "$other" 2>/dev/null || true
"$build/bench/x11_floor_probe" $((seconds + 10)) "${size%x*}" "${size#*x}" &
floor=$!
pids="$floor $pids"
sleep 3
with_floor=$(measure)
echo "X server CPU per second over $seconds s: idle $idle us," \
     "with devezar $((with_clock - idle)) us more, with xclock $((with_xclock - idle)) us more," \
     "with the floor ($size) $((with_floor - idle)) us more"
