#!/bin/sh
# Prints the path of FreeType's source tree for the Windows build (Debian has
# no FreeType for mingw), fetching Debian's source package into
# build-freetype/ on first use. apt-get source needs the mirror's source
# lists ("deb-src"), which a new Debian machine lacks: they are added beside
# the binary ones (as root or with sudo), once.
#   sh tools/freetype_source.sh
set -e
cd "$(dirname "$0")/.."
folder=$(pwd)/build-freetype

found() { ls -d "$folder"/freetype-*/ 2>/dev/null | head -n 1; }

has_source_lists() {
    grep -qs '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
        grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

add_source_lists() {
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    lists=$(mktemp)
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed 's/^Types: deb$/Types: deb-src/' "$file" >>"$lists"
        echo >>"$lists"
    done
    if grep -q '^Types: deb-src' "$lists"; then
        $sudo cp "$lists" /etc/apt/sources.list.d/devezar-src.sources
    else
        grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /' >"$lists"
        $sudo cp "$lists" /etc/apt/sources.list.d/devezar-src.list
    fi
    $sudo chmod 644 /etc/apt/sources.list.d/devezar-src.*
    rm -f "$lists"
    $sudo apt-get update -qq
}

if [ -z "$(found)" ]; then
    has_source_lists || add_source_lists >&2
    mkdir -p "$folder"
    (cd "$folder" && apt-get source -qq freetype >/dev/null 2>&1) || {
        echo "freetype_source.sh: apt-get source freetype failed in $folder" >&2
        exit 1
    }
fi
found
