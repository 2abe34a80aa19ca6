#!/bin/sh
# The running clock on an X server beside `xclock -digital -update 1`, in
# the same Xvfb, for SECONDS (default 60): wake-ups (voluntary context
# switches), CPU time and peak resident memory of each, from /proc. The
# clock runs with a fresh settings folder, so it shows default format 1.
# Usage: bench/clock_x11.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: clock_x11.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
name=clock_x11.sh
tools=xclock
. "$(dirname "$0")/xvfb.sh"

"$build/devezar" --config-dir "$folder" &
clock=$!
xclock -digital -update 1 -geometry +0+100 &
other=$!
pids="$clock $other $pids"
sleep 2  # both started and showing

switches() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$1/status; }
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' /proc/$1/stat; }
start_clock=$(switches $clock); start_other=$(switches $other)
cpu_clock=$(cpu_ms $clock); cpu_other=$(cpu_ms $other)
sleep "$seconds"
report() {
    name=$1 pid=$2 start=$3 cpu=$4
    echo "$name: wake-ups $(( $(switches $pid) - start )) in $seconds s," \
         "CPU $(( $(cpu_ms $pid) - cpu )) ms," \
         "peak resident memory $(awk '/^VmHWM/ {print $2}' /proc/$pid/status) kB"
}
report devezar $clock "$start_clock" "$cpu_clock"
report xclock $other "$start_other" "$cpu_other"
