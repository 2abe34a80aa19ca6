#!/bin/sh
# Runs clang-tidy (.clang-tidy) over the sources of the folders below, from
# the build's compile_commands.json; fails on any finding.
#   sh tools/tidy.sh [BUILD_DIR]     default: build
# Compiler warnings are the compiler's business (-w): only the checks speak.
# The folders are those whose code already meets the checks; add a folder
# here once it does.
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
folders='platform/(profile|system|gdi|user|display)|app|state|settings|format|calendar|dialogs|resources|doslaunch'
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
run-clang-tidy -p "$build" -quiet -j"$(nproc)" -extra-arg=-w -header-filter="$(pwd)/($folders)/" "$(pwd)/($folders)/"
