#!/bin/sh
# Checks who includes whom; fails, naming each file and line, on an include
# the rooms' rule forbids (docs/architecture.md draws it):
# - a room of the clock includes its own headers, the headers of the rooms
#   below it (the table below) and the platform's public headers
#   (platform/*.h), never a file under platform/user, gdi, profile, system
#   or display;
# - the platform includes nothing of the clock.
# Every include names its file by path from the top of the tree.
#   sh tools/check_includes.sh [TREE]     default: this tree
set -e
cd "${1:-$(dirname "$0")/..}"

# The rooms a room may include besides itself: every arrow runs down, from
# app/ (the top floor) to state/ (the record that every room reads).
below() {
    case $1 in
        app) echo "dialogs calendar format settings resources state" ;;
        dialogs) echo "calendar format settings resources state" ;;
        calendar) echo "settings resources state" ;;
        format | settings) echo "state" ;;
        resources | state) echo "" ;;
    esac
}
rooms="app dialogs calendar format settings resources state"

# The one file allowed more: make_icon_png is a build tool beside the
# resources, not part of the clock, and writes its PNGs through the GDI's
# surface.
allowed_exception() {
    [ "$1" = resources/make_icon_png.cpp ] && [ "$2" = platform/gdi/surface.h ]
}

# Prints "file:line:path" for every quoted include of the files named.
quoted_includes() {
    grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@" /dev/null |
        sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/'
}

list=$(mktemp)
trap 'rm -f "$list"' EXIT
failed=0
complain() {
    echo "$1: $2" >&2
    failed=1
}

room_files() { find "$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

for room in $rooms; do
    [ -d "$room" ] || continue
    allowed="$room $(below "$room")"
    # shellcheck disable=SC2046
    quoted_includes $(room_files "$room") >"$list"
    while IFS=: read -r file line path; do
        case $path in
            platform/*/*)
                allowed_exception "$file" "$path" ||
                    complain "$file:$line" "includes $path: a room includes only the platform's public headers (platform/*.h)"
                continue
                ;;
            platform/*) continue ;;
            */*) ;;
            *)
                complain "$file:$line" "includes \"$path\": name it by path from the top of the tree"
                continue
                ;;
        esac
        target=${path%%/*}
        ok=0
        for name in $allowed; do [ "$target" = "$name" ] && ok=1; done
        [ $ok -eq 1 ] ||
            complain "$file:$line" "includes $path: $room/ may include only $(echo "$allowed" | sed 's/ /\/, /g')/ and platform/*.h"
    done <"$list"
done

# shellcheck disable=SC2046
quoted_includes $(room_files platform) >"$list"
while IFS=: read -r file line path; do
    case $path in
        platform/*) ;;
        *) complain "$file:$line" "includes $path: the platform includes only its own files" ;;
    esac
done <"$list"

[ $failed -eq 0 ] || exit 1
echo "includes: every room includes only what lies below it"
