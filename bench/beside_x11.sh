#!/bin/sh
# A tick of the clock beside three others, all four started together in one
# Xvfb and measured in the same run: `xclock -digital -update 1`, the floor
# probe (bench/x11_floor_probe: a wake, the time and one small PutImage a
# second) and the plain client (bench/x11_plain_client: Xlib drawing the
# same line in a core font with XDrawImageString). LINE is "date" (the clock
# shows `$M $d, $D $a4, $h2:$n2:$s2`; the floor sends 10 x 10 pixels) or
# "format1" (default format 1; the floor sends 106 x 10 and reads
# /proc/meminfo, as the plain client does for its kilobytes). MODE:
#   - instructions: each under callgrind, a dump at 30 s (which zeroes the
#     counters) and one at 60 s; user-space instructions a tick over the 30
#     ticks between;
#   - cpu: the first field of /proc/PID/schedstat over SECONDS (default 60)
#     once all run, in milliseconds a minute, and the ratios to xclock's;
#   - syscalls: `strace -c -f` attached to each for SECONDS, calls a tick.
# Usage: bench/beside_x11.sh BUILD_DIR [date|format1] [instructions|cpu|syscalls] [SECONDS]
set -eu
build=$(cd "${1:?usage: beside_x11.sh BUILD_DIR [date|format1] [instructions|cpu|syscalls] [SECONDS]}" && pwd)
line=${2:-format1}
mode=${3:-instructions}
seconds=${4:-60}
name=beside_x11.sh
tools="xclock strace valgrind callgrind_control"
. "$(dirname "$0")/xvfb.sh"

mkdir -p "$folder/config"
case "$line" in
    date)
        printf '[KEZ-Time]\nFormat7=1\n[Format7]\n1=%s\n' '$M $d, $D $a4, $h2:$n2:$s2' >"$folder/config/devezar.ini"
        floor="10 10" ;;
    format1) floor="106 10 meminfo" ;;
    *) echo "$name: LINE is date or format1" >&2; exit 2 ;;
esac
names="devezar xclock floor plain"
run_seconds=$((seconds + 70))

# Starts the four, each under the prefix in $@ (none, or valgrind's
# callgrind writing to $folder/run.NAME.PID); sets pid_NAME.
start_all() {
    "$@" "$build/devezar" --config-dir "$folder/config" 2>/dev/null & pid_devezar=$!
    "$@" xclock -digital -update 1 -geometry +0+100 2>/dev/null & pid_xclock=$!
    # shellcheck disable=SC2086
    "$@" "$build/bench/x11_floor_probe" $run_seconds $floor 2>/dev/null & pid_floor=$!
    "$@" "$build/bench/x11_plain_client" $run_seconds "$line" 2>/dev/null & pid_plain=$!
    pids="$pid_devezar $pid_xclock $pid_floor $pid_plain $pids"
}
pid_of() { eval echo "\$pid_$1"; }

if [ "$mode" = instructions ]; then
    cd "$folder"
    start_all valgrind --tool=callgrind --callgrind-out-file="$folder/run.%p"
    dump_all() { for program in $names; do callgrind_control -d "$(pid_of $program)" >/dev/null 2>&1; done; }
    sleep 30; dump_all; sleep 30; dump_all; sleep 1
    # Dumps are numbered from 1; the second holds the 30 s between the two.
    per_tick() { echo $(( $(callgrind_total "$folder/run.$(pid_of $1).2") / 30 )); }
    xclock_ticks=$(per_tick xclock)
    printf 'instructions a tick (%s):' "$line"
    for program in $names; do
        printf ' %s %s (%s)' "$program" "$(per_tick $program)" \
            "$(awk -v a="$(per_tick $program)" -v b="$xclock_ticks" 'BEGIN {printf "%.2f", a / b}')"
    done
    echo
    exit 0
fi

start_all
sleep 3  # all started and showing
if [ "$mode" = cpu ]; then
    cpu_ns() { awk '{print $1}' /proc/$1/schedstat; }
    for program in $names; do eval "start_$program=$(cpu_ns "$(pid_of $program)")"; done
    sleep "$seconds"
    per_minute() {
        awk -v ns=$(( $(cpu_ns "$(pid_of $1)") - $(eval echo "\$start_$1") )) -v s="$seconds" \
            'BEGIN {printf "%.2f", ns / 1e6 * 60 / s}'
    }
    xclock_minute=$(per_minute xclock)
    printf 'CPU ms a minute over %s s (%s):' "$seconds" "$line"
    for program in $names; do
        printf ' %s %s (%s)' "$program" "$(per_minute $program)" \
            "$(awk -v a="$(per_minute $program)" -v b="$xclock_minute" 'BEGIN {printf "%.2f", a / b}')"
    done
    echo
    exit 0
fi

for program in $names; do
    strace -c -f -o "$folder/$program.strace" -p "$(pid_of $program)" & eval "tracer_$program=$!"
    pids="$(eval echo "\$tracer_$program") $pids"
done
sleep "$seconds"
for program in $names; do kill -INT "$(eval echo "\$tracer_$program")"; done
sleep 1
printf 'system calls a tick over %s s (%s):' "$seconds" "$line"
for program in $names; do
    printf ' %s %s' "$program" "$(awk -v ticks="$seconds" '$NF == "total" {printf "%.2f", $4 / ticks}' "$folder/$program.strace")"
done
echo
