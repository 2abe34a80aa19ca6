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
# test run may end it sooner: WINEPREFIX=... wineserver -k). A server
# started anew gets Wine's own processes (services.exe and the like) at
# once, from wineboot with no output of its own: they live as long as the
# server, and a test's program that started them would leave them holding
# the test's output open. A start that failed without a word (its errors go
# with its output) never reached the program: it is tried once more; any
# other failure counts.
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
    # Already running, it answers 2: ours, as every start here comes this way.
    if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
        wineboot </dev/null >/dev/null 2>&1 9>&- || true
    fi
    exec 9>&-
fi

output=$(mktemp)
status=$(mktemp)
trap 'rm -f "$output" "$status"' EXIT
run() {
    { wine "$@" 2>&1 || echo $? >"$status"; } | tee "$output"
}
run "$@"
if [ -s "$status" ] && [ ! -s "$output" ]; then
    : >"$status"
    run "$@"
fi
[ ! -s "$status" ] || exit "$(cat "$status")"
