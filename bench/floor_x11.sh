#!/bin/sh
# The clock's CPU time beside xclock's and beside the floor's, all three in
# one Xvfb and started together: the floor is bench/x11_floor_probe, which
# each second only wakes, reads the time (and, with "meminfo", reads
# /proc/meminfo as the free-memory figure does) and sends one PutImage of
# WIDTHxHEIGHT pixels (default 10x10, about one changed digit). CPU time is
# the first field of /proc/PID/schedstat over SECONDS (default 60), in
# milliseconds a minute. The clock shows FORMAT (none: default format 1).
# Usage: bench/floor_x11.sh BUILD_DIR [FORMAT] [SECONDS] [WIDTHxHEIGHT] [meminfo]
set -eu
build=$(cd "${1:?usage: floor_x11.sh BUILD_DIR [FORMAT] [SECONDS] [WIDTHxHEIGHT] [meminfo]}" && pwd)
format=${2:-}
seconds=${3:-60}
size=${4:-10x10}
meminfo=${5:-}
name=floor_x11.sh
tools=xclock
. "$(dirname "$0")/xvfb.sh"

mkdir -p "$folder/config"
if [ -n "$format" ]; then
    printf '[KEZ-Time]\nFormat7=1\n[Format7]\n1=%s\n' "$format" >"$folder/config/devezar.ini"
fi

"$build/devezar" --config-dir "$folder/config" &
clock=$!
xclock -digital -update 1 -geometry +0+100 &
other=$!
"$build/bench/x11_floor_probe" $((seconds + 10)) "${size%x*}" "${size#*x}" $meminfo &
floor=$!
pids="$clock $other $floor $pids"
sleep 3  # all started and showing
cpu_ns() { awk '{print $1}' /proc/$1/schedstat; }
clock_start=$(cpu_ns $clock) other_start=$(cpu_ns $other) floor_start=$(cpu_ns $floor)
sleep "$seconds"
per_minute() { awk -v ns=$(( $(cpu_ns $1) - $2 )) -v s="$seconds" 'BEGIN {printf "%.2f", ns / 1e6 * 60 / s}'; }
echo "CPU ms a minute over $seconds s: devezar $(per_minute $clock $clock_start)," \
     "xclock $(per_minute $other $other_start), floor ($size${meminfo:+, $meminfo}) $(per_minute $floor $floor_start)"
