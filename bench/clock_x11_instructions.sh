#!/bin/sh
# Client instructions per tick of the running clock and of
# `xclock -digital -update 1`, side by side in one Xvfb, each under
# callgrind: the counts are dumped after WARM seconds and again after
# WARM + SPAN seconds, and the second dump (the SPAN seconds alone) is
# divided by SPAN, one tick a second. The clock runs with a fresh settings
# folder (default format 1) unless a format is given.
# Usage: bench/clock_x11_instructions.sh BUILD_DIR [FORMAT] [WARM] [SPAN]
set -eu
build=${1:?usage: clock_x11_instructions.sh BUILD_DIR [FORMAT] [WARM] [SPAN]}
format=${2:-}
warm=${3:-12}
span=${4:-20}
for tool in Xvfb xclock xdpyinfo valgrind callgrind_control; do
    command -v $tool >/dev/null || { echo "clock_x11_instructions.sh: $tool is not installed" >&2; exit 1; }
done

pids=""
folder=$(mktemp -d)
cleanup() { for pid in $pids; do kill "$pid" 2>/dev/null || true; done; sleep 1; rm -rf "$folder"; }
trap cleanup EXIT INT TERM

name=clock_x11_instructions.sh
. "$(dirname "$0")/xvfb.sh"

if [ -n "$format" ]; then
    printf '[KEZ-Time]\nFormat7=1\n[Format7]\n1=%s\n' "$format" >"$folder/devezar.ini"
fi
valgrind --tool=callgrind --callgrind-out-file="$folder/clock.%p" "$build/devezar" --config-dir "$folder" 2>/dev/null &
clock=$!
valgrind --tool=callgrind --callgrind-out-file="$folder/xclock.%p" xclock -digital -update 1 -geometry +0+100 2>/dev/null &
other=$!
pids="$clock $other $pids"
sleep "$warm"
callgrind_control -d $clock >/dev/null 2>&1; callgrind_control -d $other >/dev/null 2>&1
sleep "$span"
callgrind_control -d $clock >/dev/null 2>&1; callgrind_control -d $other >/dev/null 2>&1
total() { awk '/^totals:/ {print $2}' "$1"; }
for who in clock xclock; do
    second=$(ls "$folder/$who".*.2)
    echo "$who: $(( $(total "$second") / span )) instructions a tick"
done
