#!/bin/sh
# The first setup dialog on X: a real double click on the clock (XTest) on
# Xvfb without a window manager, WARM seconds after the clock appeared, and
# the time until the dialog is painted in full; then the same for a second
# dialog. Each of RUNS starts the clock with a fresh settings folder and the
# face memo that the runs before left (the first run writes it).
# CLICK_GAP (seconds, default 0.12) is the time between the two clicks; WM
# names a window manager to start first (openbox, say); then a plain Xlib
# window's map to its Expose under it is measured too (bench/x11_map_floor.py):
# what the window manager alone takes, which no client can save.
# Usage: bench/first_dialog_x11.sh BUILD_DIR [WARM] [RUNS]
set -eu
build=$(cd "${1:?usage: first_dialog_x11.sh BUILD_DIR [WARM] [RUNS]}" && pwd)
warm=${2:-2}
runs=${3:-5}
name=first_dialog_x11.sh
tools="xdotool python3"
. "$(dirname "$0")/xvfb.sh"
own_face_memo
if [ -n "${WM:-}" ]; then
    $WM >/dev/null 2>&1 & pids="$! $pids"
    sleep 1
fi
for run in $(seq "$runs"); do
    mkdir -p "$folder/settings$run"
    echo "run $run: $(python3 "$(dirname "$0")/x11_first_dialog.py" "$warm" "$build/devezar" --config-dir "$folder/settings$run") ms"
done
if [ -n "${WM:-}" ]; then
    echo "a plain window under $WM: $(python3 "$(dirname "$0")/x11_map_floor.py" 5)"
fi
