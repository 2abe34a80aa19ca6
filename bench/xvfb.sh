# Sourced by the X benchmark scripts: starts Xvfb on the first free display
# from :90 up, exports DISPLAY and adds the server to $pids (which the
# script's cleanup kills). Needs $name, the script's name, for its messages.
# DEPTH (default 24) sets the screen's depth, to measure the other visuals.
number=90
while [ -e /tmp/.X$number-lock ] || [ -e /tmp/.X11-unix/X$number ]; do number=$((number + 1)); done
Xvfb :$number -screen 0 1024x768x${DEPTH:-24} -nolisten tcp -br >/dev/null 2>&1 &
pids="$! $pids"
export DISPLAY=:$number
tries=0
until xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -lt 100 ] || { echo "$name: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
