// One month step of the calendar: the right arrow's scroll message, the new
// layout (which reads the month's holidays from the settings file) and the
// repaint of every control it changed, as a click on the arrow does.
#include <benchmark/benchmark.h>

#include "calendar/calendar.h"
#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "state/app_state.h"

namespace {

constexpr UINT kMeasure = WM_USER + 100;
benchmark::State* running = nullptr;

BOOL StepMonths(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) PostMessage(dialog, kMeasure, 0, 0);
    if (message != kMeasure) return CalendarDlgProc(dialog, message, wParam, lParam);
    for (auto _ : *running) {
        SendMessage(dialog, WM_HSCROLL, SB_LINEDOWN, 0);
        UpdateWindow(dialog);
        if (app.calendarYear > 2100) app.calendarYear = 1990;  // stay in ordinary years
    }
    EndDialog(dialog, 2);
    return TRUE;
}

void BM_CalendarMonthStep(benchmark::State& state) {
    char folder[] = "/tmp/devezar-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    platform::SetProfileFolder(folder);
    platform::headless::Install();
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    InstallProgramResources();
    for (int month = 1; month <= 12; ++month)
        WritePrivateProfileString("Holidays", std::to_string(month).c_str(), ".1.6.25.", "devezar.ini");
    running = &state;
    DialogBox(HINSTANCE{}, kCalendarDialog, HWND{}, StepMonths);
    platform::DiscardProfiles();
}
BENCHMARK(BM_CalendarMonthStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace
