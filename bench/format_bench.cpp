// The expansion of a format, as the clock runs it every second: time reading,
// the chime and alarm check and the system queries included.
#include <benchmark/benchmark.h>

#include "format/expand_format.h"
#include "state/app_state.h"

namespace {

void ExpandOnce(benchmark::State& state, const char* format) {
    char out[kFormatSize];
    ExpandFormat(format, out);
    for (auto _ : state) {
        ExpandFormat(format, out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_ExpandBuiltInFormat(benchmark::State& state) { ExpandOnce(state, "$M $d, $D $a4, $h2:$n2:$s2"); }
BENCHMARK(BM_ExpandBuiltInFormat)->Repetitions(9)->DisplayAggregatesOnly(true);

// Mostly plain text, where the copying of literal characters shows.
void BM_ExpandLiteralText(benchmark::State& state) {
    ExpandOnce(state, "Today is $D, the $d. of $M $a4, and the clock says $h2:$n2:$s2 - have a good day");
}
BENCHMARK(BM_ExpandLiteralText)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_ExpandWithMemoryAndResources(benchmark::State& state) {
    ExpandOnce(state, "$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%");
}
BENCHMARK(BM_ExpandWithMemoryAndResources)->Repetitions(9)->DisplayAggregatesOnly(true);

// The 12-hour clock, the week, the day of the year and the zone: figures
// worked out from the time and texts from the zone read with it.
void BM_ExpandTwelveHourWeekAndZone(benchmark::State& state) { ExpandOnce(state, "$I:$n2:$s2 $p W$V2 D$j3 $Z $z"); }
BENCHMARK(BM_ExpandTwelveHourWeekAndZone)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_ExpandWithDisk(benchmark::State& state) { ExpandOnce(state, "$h2:$n2:$s2 $DM:C MB free"); }
BENCHMARK(BM_ExpandWithDisk)->Repetitions(9)->DisplayAggregatesOnly(true);

// Two formats by turns, as the setup dialog's previews expand one format
// after another: every expansion finds the memo holding the other format
// and scans its own.
void BM_ExpandTwoFormatsByTurns(benchmark::State& state) {
    const char* formats[] = {"$M $d, $D $a4, $h2:$n2:$s2", "$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%"};
    char out[kFormatSize];
    int turn = 0;
    for (auto _ : state) {
        ExpandFormat(formats[turn], out);
        turn ^= 1;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ExpandTwoFormatsByTurns)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace
