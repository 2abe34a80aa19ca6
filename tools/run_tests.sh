#!/bin/sh
# Runs a build folder's tests as they count: every test at its first run,
# except the end-to-end tests (label e2e), which race real window managers
# and Wine's desktop that a loaded machine slows down, and get a second run.
#   sh tools/run_tests.sh BUILD_DIR
# A Windows build's Wine server, which cmake/wine_run.sh keeps for the whole
# run, is ended at the end.
set -e
cd "$1"
jobs=$(nproc)
failed=0
ctest --output-on-failure -LE e2e -j"$jobs" || failed=1
ctest --output-on-failure -L e2e --repeat until-pass:2 -j"$jobs" || failed=1
if [ -s .wineprefix ]; then
    WINEPREFIX=$(cat .wineprefix) wineserver -k 2>/dev/null || true
fi
exit $failed
