// Opening the setup dialog as the clock's setup command does: the names read
// again, the nine stored formats expanded into the preview list, the dialog
// shown and painted in full, then closed. Settings of a first run, in a
// temporary folder; the headless display. Also at scale factors 1 and 2.
#include <benchmark/benchmark.h>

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

// The dialog opened and closed at each iteration, at a scale factor.
void OpenPaintClose(benchmark::State& state, double factor) {
    char folder[] = "/tmp/devezar-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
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

}  // namespace
