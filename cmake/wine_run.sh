#!/bin/sh
# Runs a Windows program under Wine for the cross build. Without WINEPREFIX
# set, every build folder gets a fresh prefix of its own in a temporary folder
# (named in .wineprefix beside CMakeCache.txt, made on first use); the first
# start in a new prefix takes some seconds, later ones about one.
#
# The prefix keeps one Wine server for a whole test run: a server that ends
# between two tests (by default it ends three seconds after its last
# program) and a program that starts at that moment meet as "wine client
# error: recvmsg: Connection reset by peer". Every start makes sure the
# server is there, persistent until a minute after the last program (the
# test run may end it sooner: WINEPREFIX=... wineserver -k). A start that
# printed nothing at all (its errors go with its output) and failed never
# reached our code: it is tried once more; any other failure counts.
set -eu
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    folder=$(pwd)
    while [ "$folder" != / ] && [ ! -f "$folder/CMakeCache.txt" ]; do folder=$(dirname "$folder"); done
    record="$folder/.wineprefix"
    # One process makes the prefix; the others that start meanwhile wait for it.
    exec 9>"$record.lock"
    flock 9
    if [ ! -s "$record" ] || [ ! -d "$(cat "$record")" ]; then
        prefix=$(mktemp -d "${TMPDIR:-/tmp}/devezar-wine.XXXXXX")
        WINEPREFIX=$prefix wineserver -p60 </dev/null >/dev/null 2>&1 9>&- || true
        WINEPREFIX=$prefix wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
        # The machine's fonts, installed in the prefix as on a Windows
        # machine, so that text finds the faces it finds on this desktop.
        find /usr/share/fonts \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) \
            -exec ln -sf {} "$prefix/drive_c/windows/Fonts/" \; 2>/dev/null || true
        echo "$prefix" >"$record"
    fi
    WINEPREFIX=$(cat "$record")
    export WINEPREFIX
    # Already running (it answers 2): ours, as every start here comes this way.
    wineserver -p60 </dev/null >/dev/null 2>&1 9>&- || true
    exec 9>&-
fi

# The program writes into a file, shown when it ends: Wine's own processes
# (services.exe and the like) that a start brings up live on with the
# server, holding what they were given as output, and a pipe would stay
# open as long.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
run() {
    status=0
    wine "$@" >"$output" 2>&1 || status=$?
    cat "$output"
}
run "$@"
if [ $status -ne 0 ] && [ ! -s "$output" ]; then
    run "$@"
fi
exit $status
