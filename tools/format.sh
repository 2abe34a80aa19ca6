#!/bin/sh
# Lays out the tracked C++ sources by .clang-format.
#   sh tools/format.sh           rewrites the files in place
#   sh tools/format.sh --check   changes nothing; fails and names each file
#                                that is not laid out so (CI)
set -e
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--check" ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
fi
