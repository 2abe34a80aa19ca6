#!/bin/sh
# What one tick of the running clock costs on an X server, beside
# `xclock -digital -update 1` in the same Xvfb, both started together:
#   - system calls per tick: `strace -c -f` attached to each for SECONDS
#     (default 30) once both have started, the total calls over the ticks;
#   - peak resident memory (VmHWM) of each, read after those seconds, and
#     how much of the clock's own data and bss is resident;
#   - with "cpu" as the third argument, CPU time instead: the first field
#     of /proc/PID/schedstat (nanoseconds, user and system) of each program
#     over SECONDS once both have started, in milliseconds a minute;
#   - with "instructions" as the third argument, user-space instructions
#     per tick instead: each program under callgrind, a dump at 30 s (which
#     also zeroes the counters) and one after 60 s, whose total divided by
#     the 30 ticks between them is the figure, with the clock's costliest
#     functions over those ticks.
# The clock shows FORMAT (default: none, so a fresh settings folder and
# default format 1).
# Usage: bench/tick_x11.sh BUILD_DIR [FORMAT] [instructions] [SECONDS]
set -eu
build=$(cd "${1:?usage: tick_x11.sh BUILD_DIR [FORMAT] [instructions] [SECONDS]}" && pwd)
format=${2:-}
mode=${3:-syscalls}
seconds=${4:-30}
name=tick_x11.sh
tools="xclock strace valgrind callgrind_control"
. "$(dirname "$0")/xvfb.sh"

mkdir -p "$folder/config"
if [ -n "$format" ]; then
    printf '[KEZ-Time]\nFormat7=1\n[Format7]\n1=%s\n' "$format" >"$folder/config/devezar.ini"
fi

if [ "$mode" = instructions ]; then
    cd "$folder"
    callgrind_both "$folder/run" "$folder/config"
    sleep 30
    callgrind_dump_both
    sleep 30
    callgrind_dump_both
    sleep 1
    # Dumps are numbered from 1; the second holds the 30 s between the two.
    per_tick() { echo $(( $(callgrind_total "$folder/run.$1.$2.2") / 30 )); }
    # KEEP=PATH keeps the clock's counts of those 30 s for callgrind_annotate.
    if [ -n "${KEEP:-}" ]; then cp "$folder/run.clock.$clock.2" "$KEEP"; fi
    echo "instructions per tick: devezar $(per_tick clock $clock), xclock $(per_tick xclock $other)"
    echo "devezar's costliest functions over those 30 s (exclusive):"
    # Functions still running at the dump (main and the loop under it) show
    # the whole total; they are left out.
    callgrind_annotate --inclusive=no --threshold=100 --auto=no "$folder/run.clock.$clock.2" 2>/dev/null |
        sed -n '/file:function/,$p' | grep -v '(100.0%)' | sed -n '3,7p'
    exit 0
fi

"$build/devezar" --config-dir "$folder/config" &
clock=$!
if [ "$mode" = cpu ]; then
    xclock -digital -update 1 -geometry +0+100 &
    other=$!
    pids="$clock $other $pids"
    sleep 3  # both started and showing
    cpu_ns() { awk '{print $1}' /proc/$1/schedstat; }
    clock_start=$(cpu_ns $clock) other_start=$(cpu_ns $other)
    sleep "$seconds"
    per_minute() { awk -v ns=$(( $(cpu_ns $1) - $2 )) -v s="$seconds" 'BEGIN {printf "%.2f", ns / 1e6 * 60 / s}'; }
    echo "CPU ms a minute over $seconds s: devezar $(per_minute $clock $clock_start)," \
         "xclock $(per_minute $other $other_start)"
    exit 0
fi
xclock -digital -update 1 -geometry +0+100 &
other=$!
pids="$clock $other $pids"
sleep 3  # both started and showing
strace -c -f -o "$folder/devezar.strace" -p "$clock" &
tracer_clock=$!
strace -c -f -o "$folder/xclock.strace" -p "$other" &
tracer_other=$!
pids="$tracer_clock $tracer_other $pids"
sleep "$seconds"
kill -INT "$tracer_clock" "$tracer_other"
wait "$tracer_clock" "$tracer_other" 2>/dev/null || true
calls() { awk '$NF == "total" {print $4}' "$folder/$1.strace"; }
per_tick() { awk -v calls="$(calls "$1")" -v ticks="$seconds" 'BEGIN {printf "%.2f", calls / ticks}'; }
memory() { awk '/^VmHWM/ {print $2}' /proc/$1/status; }
echo "system calls per tick over $seconds s: devezar $(per_tick devezar), xclock $(per_tick xclock)"
# The executable's writable mapping (its data) and the anonymous one right
# after it (its bss): what the fixed tables cost.
own_data() {
    awk -v program="$(readlink -f "$build/devezar")" '
        /^[0-9a-f]+-/ { kind = ""
                        if ($6 == program && $2 == "rw-p") kind = "data"
                        else if ($6 == "" && last == "data") kind = "bss"
                        last = kind }
        /^Rss:/ && kind != "" { total += $2 }
        END { print total }' /proc/$1/smaps
}
echo "peak resident memory (VmHWM): devezar $(memory $clock) kB, xclock $(memory $other) kB"
echo "devezar's data and bss resident: $(own_data $clock) kB"
echo "devezar's calls:"
sed -n '/^% time/,$p' "$folder/devezar.strace"
