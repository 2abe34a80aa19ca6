// One second of the status-line mode, without its wait: the look at the
// settings file, the quiet expansion, the JSON escaping and the flushed
// write, here to /dev/null. bench/follow_i3status.py measures the running
// program beside i3status.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/follow.h"
#include "platform/profile.h"

namespace {

void FollowLines(benchmark::State& state, bool json) {
    char folder[] = "/tmp/devezar-follow-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string settings = std::string(folder) + "/devezar.ini";
    if (std::FILE* file = std::fopen(settings.c_str(), "w")) {
        std::fputs("[KEZ-Time]\nFormat7=1\n[Format7]\n1=$D3 $d $M3, $h2:$n2:$s2\n", file);
        std::fclose(file);
    }
    platform::SetProfileFolder(folder);
    std::FILE* sink = std::fopen("/dev/null", "w");
    LoadFollowedSettings(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(WriteFollowLine(sink, nullptr, json, false));
    std::fclose(sink);
    platform::DiscardProfiles();
    std::remove(settings.c_str());
    std::remove(folder);
}

void BM_FollowPlainLine(benchmark::State& state) { FollowLines(state, false); }
BENCHMARK(BM_FollowPlainLine)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_FollowJsonLine(benchmark::State& state) { FollowLines(state, true); }
BENCHMARK(BM_FollowJsonLine)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace
