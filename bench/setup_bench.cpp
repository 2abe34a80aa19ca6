// Opening the setup dialog as the clock's setup command does: the names read
// again, the nine stored formats expanded into the preview list, the dialog
// shown and painted in full, then closed. Settings of a first run, in a
// temporary folder; the headless display. Also at scale factors 1 and 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialogs.h"
#include "platform/display/headless.h"
#include "platform/metrics.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

constexpr UINT kPainted = WM_USER + 100;

// Posted at WM_INITDIALOG, kPainted arrives after the dialog was shown and
// painted in full.
BOOL SetupThenClose(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPainted) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    BOOL answer = SetupDlgProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) PostMessage(dialog, kPainted, 0, 0);
    return answer;
}

// A settings file whose list holds `count` formats, each a little
// different, so that every preview is an expansion of its own.
bool WriteManyFormats(const char* folder, int64_t count) {
    std::string text = "[Format7]\n";
    for (int64_t n = 1; n <= count; ++n) text += std::to_string(n) + "=$h2:$n2:$s2 " + std::to_string(n) + " $M3 $d\n";
    std::FILE* file = std::fopen((std::string(folder) + "/devezar.ini").c_str(), "w");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// The dialog opened and closed at each iteration, at a scale factor, on the
// formats of a first run or on a list of `formats` of them.
void OpenPaintClose(benchmark::State& state, double factor, int64_t formats = 0) {
    char folder[] = "/tmp/devezar-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || (formats > 0 && !WriteManyFormats(folder, formats))) {
        state.SkipWithError("no settings folder");
        return;
    }
    platform::SetProfileFolder(folder);
    platform::headless::Install();
    platform::SetScaleFactor(factor);
    InstallProgramResources();
    LoadSettings();
    LoadNames();
    for (auto _ : state) {
        int result = DialogBox(HINSTANCE{}, kSetupDialog, HWND{}, SetupThenClose);
        benchmark::DoNotOptimize(result);
    }
    platform::SetScaleFactor(1);
    platform::DiscardProfiles();
    std::system((std::string("rm -rf ") + folder).c_str());
}

void BM_SetupDialogOpenPaintClose(benchmark::State& state) { OpenPaintClose(state, 1); }
BENCHMARK(BM_SetupDialogOpenPaintClose)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

// What a high-density screen costs: the factor in hundredths.
void BM_SetupDialogAtScale(benchmark::State& state) {
    OpenPaintClose(state, static_cast<double>(state.range(0)) / 100);
}
BENCHMARK(BM_SetupDialogAtScale)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

// The dialog opened on a long list of formats: the time it takes is the
// fill of the previews, which should grow with the list, not its square.
void BM_SetupDialogWithFormats(benchmark::State& state) { OpenPaintClose(state, 1, state.range(0)); }
BENCHMARK(BM_SetupDialogWithFormats)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace
