#!/bin/sh
# Runs a Windows program under Wine for the cross build. Without WINEPREFIX
# set, every build folder gets a fresh prefix of its own in a temporary folder
# (named in .wineprefix beside CMakeCache.txt, made on first use); the first
# start in a new prefix takes some seconds, later ones about one.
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
        WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1 || true
        # The machine's fonts, installed in the prefix as on a Windows
        # machine, so that text finds the faces it finds on this desktop.
        find /usr/share/fonts \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) \
            -exec ln -sf {} "$prefix/drive_c/windows/Fonts/" \; 2>/dev/null || true
        echo "$prefix" >"$record"
    fi
    WINEPREFIX=$(cat "$record")
    export WINEPREFIX
    exec 9>&-
fi
exec wine "$@"
