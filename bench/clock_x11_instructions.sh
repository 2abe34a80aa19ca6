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
name=clock_x11_instructions.sh
tools="xclock valgrind callgrind_control"
. "$(dirname "$0")/xvfb.sh"

if [ -n "$format" ]; then
    printf '[KEZ-Time]\nFormat7=1\n[Format7]\n1=%s\n' "$format" >"$folder/devezar.ini"
fi
callgrind_both "$folder/run" "$folder"
sleep "$warm"
callgrind_dump_both
sleep "$span"
callgrind_dump_both
sleep 1
for who in clock xclock; do
    second=$(ls "$folder/run.$who".*.2)
    echo "$who: $(( $(callgrind_total "$second") / span )) instructions a tick"
done
