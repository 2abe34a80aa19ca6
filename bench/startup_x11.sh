#!/bin/sh
# Start-up instructions of the clock and of `xclock -digital -update 1`, side
# by side in one Xvfb, each under callgrind: a dump after WARM seconds
# (start-up and the first ticks) and one after WARM more seconds (ticks
# alone, as many as the first dump has at most), so the first less the
# second is the start-up to the first frame, to within a tick or two. The
# clock runs twice with a fresh settings folder (default format 1): first
# with an empty cache folder (fontconfig loads its configuration and the
# faces' files are remembered), then with what that run left there. A
# font package or `fc-cache` at work during a run makes fontconfig scan
# font files, which shows as figures many times larger: run again. With
# "memory" as the second argument each program's peak resident memory
# (VmHWM) and resident memory (VmRSS) after WARM seconds are printed
# instead, outside callgrind.
# Usage: bench/startup_x11.sh BUILD_DIR [instructions|memory] [WARM]
set -eu
build=$(cd "${1:?usage: startup_x11.sh BUILD_DIR [instructions|memory] [WARM]}" && pwd)
mode=${2:-instructions}
warm=${3:-10}
name=startup_x11.sh
tools="xclock valgrind callgrind_control"
. "$(dirname "$0")/xvfb.sh"
own_face_memo

if [ "$mode" = memory ]; then
    memory() { awk '/^VmHWM/ {print $2}' /proc/$1/status; }
    resident() { awk '/^VmRSS/ {print $2}' /proc/$1/status; }
    for run in cold warm; do
        mkdir -p "$folder/$run"
        "$build/devezar" --config-dir "$folder/$run" & clock=$!
        xclock -digital -update 1 -geometry +0+100 & other=$!
        pids="$clock $other $pids"
        sleep "$warm"
        echo "$run: peak resident memory (VmHWM): devezar $(memory $clock) kB, xclock $(memory $other) kB;" \
            "resident now (VmRSS): devezar $(resident $clock) kB, xclock $(resident $other) kB"
        kill $clock $other; wait $clock $other 2>/dev/null || true
    done
    exit 0
fi

for run in cold warm; do
    mkdir -p "$folder/$run"
    callgrind_both "$folder/$run" "$folder/$run"
    for dump in 1 2; do
        sleep "$warm"
        callgrind_dump_both
    done
    sleep 1
    start() { echo $(( $(callgrind_total "$folder/$run.$1.$2.1") - $(callgrind_total "$folder/$run.$1.$2.2") )); }
    echo "$run cache: start-up instructions: devezar $(start clock $clock), xclock $(start xclock $other)"
    kill $clock $other; wait $clock $other 2>/dev/null || true
done
