#!/bin/sh
# Instructions per call of one function inside a Google Benchmark program,
# counted with callgrind: the program runs twice, for 0.2 s and for 1 s of
# benchmark time, and the difference of the function's inclusive totals is
# divided by the difference of its calls, so start-up (fontconfig, the
# first glyphs, the first expansion) drops out.
# Usage: sh bench/callgrind_calls.sh PROGRAM FILTER FUNCTION
#   e.g. sh bench/callgrind_calls.sh build/bench/clock_bench . DispatchMessage
name=callgrind_calls
[ $# -eq 3 ] || { echo "usage: $name PROGRAM FILTER FUNCTION" >&2; exit 2; }
program=$1 filter=$2 function=$3
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
for seconds in 0.2 1.0; do
    valgrind --tool=callgrind --callgrind-out-file="$out/run" "$program" --benchmark_filter="$filter" \
        --benchmark_repetitions=1 --benchmark_min_time=$seconds >/dev/null 2>&1 ||
        { echo "$name: $program failed under valgrind" >&2; exit 1; }
    callgrind_annotate --tree=calling --inclusive=yes "$out/run" 2>/dev/null |
        grep -E "=> .*[:]$function\(" |
        awk '{ gsub(",", "", $1); calls = $NF; gsub("[(x),]", "", calls); cost += $1; count += calls }
             END { printf "%.0f %.0f\n", cost, count }'
done | awk -v f="$function" 'NR == 1 { cost = $1; count = $2 }
    NR == 2 { if ($2 <= count) { print "no extra calls of " f; exit 1 }
              printf "%s: %.0f instructions a call (%d calls measured)\n", f, ($1 - cost) / ($2 - count), $2 - count }'
