#!/bin/sh
# What the X11 display costs, beside a well-known X clock in the same X
# server (Xvfb, black root, no window manager):
#   - start to first frame on screen, median of RUNS starts, for the idle
#     probe, for `xclock -digital -update 1` and for the clock itself
#     (bench/x11_first_frame.py reads the screen every millisecond until
#     the window's first pixels);
#   - over SECONDS (default 60) of both idling side by side: wake-ups
#     (voluntary context switches), CPU time and peak resident memory,
#     from /proc.
# Usage: bench/x11_idle.sh BUILD_DIR [SECONDS] [RUNS]
set -eu
build=${1:?usage: x11_idle.sh BUILD_DIR [SECONDS] [RUNS]}
seconds=${2:-60}
runs=${3:-11}
here=$(cd "$(dirname "$0")" && pwd)
probe="$build/bench/x11_idle_probe"
name=x11_idle.sh
tools="xclock python3"
. "$(dirname "$0")/xvfb.sh"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
first_frame() {
    i=0
    while [ $i -lt "$runs" ]; do
        python3 "$here/x11_first_frame.py" "$@"
        i=$((i + 1))
    done | median
}
echo "first frame, median of $runs starts:"
echo "  x11_idle_probe: $(first_frame 100 100 40 10 "$probe" 5 100,100) ms"
echo "  xclock -digital: $(first_frame 300 100 120 20 xclock -digital -update 1 -bg black -fg white -geometry +300+100) ms"
# The clock itself, at a place of its settings, with the face-file memo of
# an earlier start (the first start of the runs writes it).
mkdir -p "$folder/clock"
printf '[KEZ-Time]\nPosition=500 300\n' >"$folder/clock/devezar.ini"
echo "  devezar: $(first_frame 500 300 120 18 "$build/devezar" --config-dir "$folder/clock") ms"

measure() {  # pid name: wake-ups and CPU over the run, peak memory
    pid=$1
    read -r switches_start <<EOF2
$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
EOF2
    echo "$pid $switches_start $(awk '{print $1}' /proc/$pid/schedstat)"
}
"$probe" "$seconds" 100,100 &
probe_pid=$!
xclock -digital -update 1 -geometry +300+100 &
clock_pid=$!
pids="$pids $probe_pid $clock_pid"
sleep 1
probe_start=$(measure $probe_pid)
clock_start=$(measure $clock_pid)
sleep $((seconds - 2))
report() {  # name start-line
    pid=$(echo "$2" | cut -d' ' -f1)
    switches=$(($(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status) - $(echo "$2" | cut -d' ' -f2)))
    cpu_ns=$(awk '{print $1}' /proc/$pid/schedstat)
    rss=$(awk '/^VmHWM/ {print $2}' /proc/$pid/status)
    echo "  $1: wake-ups over $((seconds - 3)) s: $switches; CPU time in all: $((cpu_ns / 1000000)) ms" \
         "(of it over the $((seconds - 3)) s: $(((cpu_ns - $(echo "$2" | cut -d' ' -f3)) / 1000000)) ms);" \
         "peak resident memory: $rss kB"
}
echo "idle, side by side:"
report x11_idle_probe "$probe_start"
report "xclock -digital -update 1" "$clock_start"
wait $probe_pid
