// The largest dialog of the program, the calendar (51 controls): created from
// its template, shown and painted once, and destroyed, as each opening does.
#include <benchmark/benchmark.h>

#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"

namespace {

constexpr UINT kPainted = WM_USER + 100;

BOOL CloseWhenPainted(HWND dialog, UINT message, WPARAM, LPARAM) {
    // Posted at WM_INITDIALOG, it arrives after the dialog was shown and
    // painted in full.
    if (message == WM_INITDIALOG) PostMessage(dialog, kPainted, 0, 0);
    if (message == kPainted) EndDialog(dialog, 1);
    return message == WM_INITDIALOG;
}

void BM_CalendarDialogOpenPaintClose(benchmark::State& state) {
    platform::headless::Install();
    InstallProgramResources();
    for (auto _ : state) {
        int result = DialogBox(HINSTANCE{}, kCalendarDialog, HWND{}, CloseWhenPainted);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CalendarDialogOpenPaintClose)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace
