// The setup dialog opened, painted in full and closed at scale factors 1 and
// 2, and the clock's caption line drawn at each: what a high-density screen
// costs. Settings of a first run, in a temporary folder; the headless display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "dialogs/dialogs.h"
#include "platform/display/headless.h"
#include "platform/metrics.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"

namespace {

constexpr UINT kPainted = WM_USER + 100;

BOOL SetupThenClose(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPainted) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    BOOL answer = SetupDlgProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) PostMessage(dialog, kPainted, 0, 0);
    return answer;
}

double FactorOf(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 100; }

void BM_SetupDialogAtScale(benchmark::State& state) {
    char folder[] = "/tmp/devezar-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    platform::SetProfileFolder(folder);
    platform::headless::Install();
    platform::SetScaleFactor(FactorOf(state));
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
BENCHMARK(BM_SetupDialogAtScale)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

// A second's caption text: a changed line drawn in the system font into a
// window's surface, as the clock's tick does.
void BM_CaptionLineAtScale(benchmark::State& state) {
    platform::headless::Install();
    platform::SetScaleFactor(FactorOf(state));
    HWND window = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 60, HWND{}, 0, HINSTANCE{}, 0);
    char line[] = " Apr 22, Mon, 09:05:07 - 900 Kb 96% ";
    int second = 0;
    for (auto _ : state) {
        line[20] = static_cast<char>('0' + second++ % 10);
        HDC dc = GetWindowDC(window);
        TextOut(dc, 0, 0, line, static_cast<int>(std::strlen(line)));
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
    platform::SetScaleFactor(1);
}
BENCHMARK(BM_CaptionLineAtScale)->Arg(100)->Arg(200)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace
