#!/bin/sh
# Measures what waiting costs: the idle probe (one window, a one-second
# timer, headless display in real time) runs for SECONDS (default 60); the
# script prints its voluntary context switches (wake-ups), CPU time and
# peak resident memory. Usage: bench/idle_wakeups.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: idle_wakeups.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
probe="$build/bench/idle_probe"
"$probe" "$seconds" &
pid=$!
sleep 1
start=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
sleep $((seconds - 2))
end=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
ticks=$(awk '{print $14 + $15}' /proc/$pid/stat)
rss=$(awk '/^VmHWM/ {print $2}' /proc/$pid/status)
wait $pid
hz=$(getconf CLK_TCK)
echo "wake-ups over $((seconds - 2)) s: $((end - start))"
echo "cpu time: $((ticks * 1000 / hz)) ms"
echo "peak resident memory: $rss kB"
