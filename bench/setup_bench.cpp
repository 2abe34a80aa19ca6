// Opening the setup dialog as the clock's setup command does: the names read
// again, the nine stored formats expanded into the preview list, the dialog
// shown and painted in full, then closed. Settings of a first run, in a
// temporary folder; the headless display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "dialogs/dialogs.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"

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

void BM_SetupDialogOpenPaintClose(benchmark::State& state) {
    char folder[] = "/tmp/devezar-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    platform::SetProfileFolder(folder);
    platform::headless::Install();
    InstallProgramResources();
    LoadSettings();
    LoadNames();
    for (auto _ : state) {
        int result = DialogBox(HINSTANCE{}, kSetupDialog, HWND{}, SetupThenClose);
        benchmark::DoNotOptimize(result);
    }
    platform::DiscardProfiles();
    std::system((std::string("rm -rf ") + folder).c_str());
}
BENCHMARK(BM_SetupDialogOpenPaintClose)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace
