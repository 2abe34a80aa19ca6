// Costs of the profile service: one changed key taken to the disk (the work
// before each wait for input after a change), and a read from the cache (the
// work of every settings read).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/profile.h"

namespace {

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "devezar-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        platform::SetProfileFolder(path_.c_str());
        platform::DiscardProfiles();
        // A file the size of a real settings file.
        for (int key = 1; key <= 9; ++key) {
            std::string name = std::to_string(key);
            WritePrivateProfileString("Format7", name.c_str(), "$M3 $d, $D3, $h2:$n2:$s2", "bench.ini");
        }
        for (const char* key : {"Position", "Format7", "Beep", "Beep Type", "Alarm Hour", "Alarm Min", "Top",
                                "Text Color", "Back Color"}) {
            WritePrivateProfileString("KEZ-Time", key, "1", "bench.ini");
        }
        platform::SyncProfiles();
    }
    ~BenchFolder() {
        platform::DiscardProfiles();
        platform::SetProfileFolder(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
};

void BM_WriteKeyAndSync(benchmark::State& state) {
    BenchFolder folder;
    int value = 0;
    for (auto _ : state) {
        std::string text = std::to_string(++value % 1000);
        WritePrivateProfileString("KEZ-Time", "Alarm Min", text.c_str(), "bench.ini");
        platform::SyncProfiles();
    }
}
BENCHMARK(BM_WriteKeyAndSync)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ReadCachedKey(benchmark::State& state) {
    BenchFolder folder;
    char buffer[100];
    for (auto _ : state) {
        int length = GetPrivateProfileString("KEZ-Time", "Back Color", "", buffer, sizeof buffer, "bench.ini");
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_ReadCachedKey)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
