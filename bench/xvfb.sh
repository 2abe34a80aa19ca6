# Sourced by the X benchmark scripts, after they set $name (the script's
# name, for its messages) and $tools (the commands it needs besides Xvfb and
# xdpyinfo): checks that they are installed, makes $folder (removed at exit
# with every process in $pids), starts Xvfb on the first free display from
# :90 up, exports DISPLAY and adds the server to $pids.
# DEPTH (default 24) sets the screen's depth, to measure the other visuals;
# XVFB_SCREEN (WIDTHxHEIGHTxDEPTH) the whole screen.
for tool in Xvfb xdpyinfo $tools; do
    command -v $tool >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
done
pids=""
folder=$(mktemp -d)
# callgrind writes its last dump as the process ends: give it a second.
cleanup() { for pid in $pids; do kill "$pid" 2>/dev/null || true; done; sleep 1; rm -rf "$folder"; }
trap cleanup EXIT INT TERM

number=90
while [ -e /tmp/.X$number-lock ] || [ -e /tmp/.X11-unix/X$number ]; do number=$((number + 1)); done
Xvfb :$number -screen 0 ${XVFB_SCREEN:-1024x768x${DEPTH:-24}} -nolisten tcp -br >/dev/null 2>&1 &
pids="$! $pids"
export DISPLAY=:$number
tries=0
until xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -lt 100 ] || { echo "$name: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done

# Starts the clock (with the settings folder $2) and `xclock -digital
# -update 1` side by side, each under callgrind writing to $1.clock.PID and
# $1.xclock.PID; sets $clock and $other.
callgrind_both() {
    valgrind --tool=callgrind --callgrind-out-file="$1.clock.%p" "$build/devezar" --config-dir "$2" 2>/dev/null &
    clock=$!
    valgrind --tool=callgrind --callgrind-out-file="$1.xclock.%p" \
        xclock -digital -update 1 -geometry +0+100 2>/dev/null &
    other=$!
    pids="$clock $other $pids"
}

# Has both programs dump their counts (which zeroes them).
callgrind_dump_both() {
    callgrind_control -d "$clock" >/dev/null 2>&1; callgrind_control -d "$other" >/dev/null 2>&1
}

# The instruction total of a callgrind file.
callgrind_total() { awk '/^totals:/ {print $2}' "$1"; }

# A face memo folder of the run's own (XDG_CACHE_HOME in $folder/cache),
# which starts empty; fontconfig's cache there stays the user's, so that no
# program rescans fonts.
own_face_memo() {
    mkdir -p "$folder/cache"
    ln -s "${XDG_CACHE_HOME:-$HOME/.cache}/fontconfig" "$folder/cache/fontconfig"
    export XDG_CACHE_HOME="$folder/cache"
}
