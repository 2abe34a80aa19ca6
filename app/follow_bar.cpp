// The status line's run: a line at the start of every second and, for a bar
// that speaks the protocol, its clicks. A left click opens the month
// calendar and a right click the setup dialog, each as a window of its own
// near the pointer, on the display opened at the first click. A dialog runs
// its own loop; a hidden window of the status line gets that loop's timer
// for the lines and the standard input's messages for the clicks meanwhile,
// so the bar hears from the clock every second while a dialog is open, and
// a click then brings the dialog forward instead of opening a second one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/follow.h"
#include "calendar/calendar.h"
#include "dialogs/dialogs.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "resources/kezdlg.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

constexpr UINT kLineTimer = 1;
constexpr UINT WM_BARINPUT = WM_USER + 100;
constexpr const char* kBarClass = "DevezarBar";
constexpr int kClickLineSize = 1024;
constexpr int kDialogGap = 4;  // between the bar's block and a dialog

struct BarRun {
    const char* format = nullptr;
    bool json = false;
    bool first = true;
    bool (*openDisplay)() = nullptr;
    bool displayTried = false;
    bool displayOpen = false;
    HWND hwndBar{};     // hidden: the lines' timer and the input's messages
    HWND hwndDialog{};  // the dialog a click opened, while it is open
    bool inputEnded = false;
    bool clickWaiting = false;  // a click to act on once the read is done
    BarClick click;             // that click, or the one that opened the dialog
    bool ended = false;
    int exitCode = 0;
    char pending[kClickLineSize] = {};  // the start of a line that has not ended yet
    int pendingLength = 0;
    bool overlong = false;  // the line passed the buffer: dropped up to its end
};

BarRun bar;

int64_t NextWholeSecond() { return (platform::NowMilliseconds() / 1000 + 1) * 1000; }

// A reader that went away, or a stop that cut a write short, is the normal
// end of a status line; anything else is worth a word.
int ExitCodeAfterFailedWrite() {
    if (platform::WriteFailedForGoneReader() || platform::StopRequested()) return 0;
    std::fprintf(stderr, "devezar: cannot write the status line: %s\n", std::strerror(errno));
    return 1;
}

// Ends the run; a dialog that is open ends with it, as the quit message
// ends every dialog's loop.
void EndRun(int exitCode) {
    if (bar.ended) return;
    bar.ended = true;
    bar.exitCode = exitCode;
    if (IsWindow(bar.hwndDialog)) PostQuitMessage(exitCode);
}

void WriteLine() {
    if (WriteFollowLine(stdout, bar.format, bar.json, bar.first)) bar.first = false;
    else EndRun(ExitCodeAfterFailedWrite());
}

// The front-most of the dialogs a click opened (one the setup dialog
// opened stands over it), to the front of the desktop.
void BringDialogForward() {
    HWND front = GetActiveWindow();
    if (!IsWindow(front) || front == bar.hwndBar) front = bar.hwndDialog;
    BringWindowToTop(front);
}

void TakeClick(const BarClick& click) {
    if (IsWindow(bar.hwndDialog)) {
        BringDialogForward();
    } else if (click.button == 1 || click.button == 3) {
        bar.click = click;
        bar.clickWaiting = true;
    }
}

void TakeLine(const char* line, int length) {
    BarClick click;
    if (ParseBarClick(line, static_cast<size_t>(length), &click)) TakeClick(click);
}

// Lines of the bar's click events; a line longer than the buffer is no
// click of the protocol and is dropped whole.
void TakeBytes(const char* bytes, int count) {
    for (int at = 0; at < count; ++at) {
        if (bytes[at] == '\n') {
            if (!bar.overlong) TakeLine(bar.pending, bar.pendingLength);
            bar.pendingLength = 0;
            bar.overlong = false;
        } else if (bar.pendingLength < kClickLineSize) {
            bar.pending[bar.pendingLength++] = bytes[at];
        } else {
            bar.overlong = true;
        }
    }
}

void TakeBarInput() {
    char chunk[512];
    for (;;) {
        int bytes = platform::ReadStandardInput(chunk, sizeof chunk);
        if (bytes == 0) return;
        if (bytes < 0) {
            bar.inputEnded = true;
            WatchStandardInput(HWND{}, 0);
            return;
        }
        TakeBytes(chunk, bytes);
    }
}

UINT MillisecondsToNextSecond() {
    return static_cast<UINT>(std::max<int64_t>(1, NextWholeSecond() - platform::NowMilliseconds()));
}

LRESULT BarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (platform::StopRequested()) EndRun(0);
            else WriteLine();
            SetTimer(window, kLineTimer, MillisecondsToNextSecond(), nullptr);
            return 0;
        case WM_BARINPUT: TakeBarInput(); return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

bool CreateBarWindow() {
    WNDCLASS windowClass{};
    windowClass.procedure = BarWndProc;
    windowClass.instance = app.hInstance;
    windowClass.className = kBarClass;
    if (!RegisterClass(&windowClass)) return false;
    bar.hwndBar = CreateWindowEx(0, kBarClass, "", WS_POPUP, 0, 0, 0, 0, HWND{}, 0, app.hInstance, 0);
    return IsWindow(bar.hwndBar) != FALSE;
}

bool DisplayOpen() {
    if (!bar.displayTried) {
        bar.displayTried = true;
        bar.displayOpen = bar.openDisplay != nullptr && bar.openDisplay() && CreateBarWindow();
    }
    return bar.displayOpen;
}

// Centred on the pointer, beside the bar's block: below it when the bar is
// in the screen's upper half, above it otherwise; within the work area.
void PlaceNearPointer(HWND dialog) {
    RECT rect{};
    GetWindowRect(dialog, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int blockTop = bar.click.height > 0 ? bar.click.y - bar.click.relativeY : bar.click.y;
    int blockBottom = bar.click.height > 0 ? blockTop + bar.click.height : bar.click.y;
    int y = blockTop < screenHeight / 2 ? blockBottom + kDialogGap : blockTop - kDialogGap - height;
    int x = std::clamp(bar.click.x - width / 2, static_cast<int>(work.left),
                       std::max(static_cast<int>(work.left), work.right - width));
    y = std::clamp(y, static_cast<int>(work.top), std::max(static_cast<int>(work.top), work.bottom - height));
    MoveWindow(dialog, x, y, width, height, FALSE);
}

void DialogOpened(HWND dialog) {
    bar.hwndDialog = dialog;
    PlaceNearPointer(dialog);
}

BOOL BarCalendarDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL answer = CalendarDlgProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) DialogOpened(dialog);
    return answer;
}

BOOL BarSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL answer = SetupDlgProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) DialogOpened(dialog);
    return answer;
}

// The dialog has no owner: the bar is another program's window. Its loop
// writes the lines and reads the clicks meanwhile.
int RunDialog(int id, DLGPROC procedure) {
    SetTimer(bar.hwndBar, kLineTimer, MillisecondsToNextSecond(), nullptr);
    if (!bar.inputEnded) WatchStandardInput(bar.hwndBar, WM_BARINPUT);
    int result = DialogBox(app.hInstance, id, HWND{}, procedure);
    KillTimer(bar.hwndBar, kLineTimer);
    WatchStandardInput(HWND{}, 0);
    bar.hwndDialog = HWND{};
    return result;
}

// The setup dialog saves what it confirms, as on the clock: for that the
// whole main section is read first, so that the save writes back what the
// file holds besides. Its previews are no chime or alarm: the hour is taken
// as heard and the alarm as silenced. Exit ends the status line.
void OpenSetupFromBar() {
    platform::SetProfilesReadOnly(false);
    LoadSettings();
    app.lastHour = ReadLocalTime()->hour;
    app.alarmCounter = 0;
    int result = RunDialog(kSetupDialog, BarSetupDlgProc);
    if (result == IDOK) SaveSettings();
    platform::FlushProfiles();
    platform::SetProfilesReadOnly(true);
    LoadFollowedSettings(bar.format);
    if (result == kSetupExitButton) EndRun(0);
}

void OpenFromClick() {
    bar.clickWaiting = false;
    if (!DisplayOpen()) return;
    if (bar.click.button == 1) RunDialog(kCalendarDialog, BarCalendarDlgProc);
    else OpenSetupFromBar();
}

// A wait for the next line that a signal cut short: a refresh signal asks
// for the line at once (true), a reload reads the settings afresh (a file
// the reader cannot tell has changed, or one whose folder was swapped) and
// the wait goes on.
bool TakeWakeSignal() {
    platform::WakeSignal signal = platform::TakeWakeSignal();
    if (signal == platform::WakeSignal::Reload) {
        platform::DiscardProfiles();
        LoadFollowedSettings(bar.format);
    }
    return signal == platform::WakeSignal::Refresh;
}

// Until the next whole second, or at once for a refresh signal or after a
// dialog a click opened has closed (the line then shows what it changed).
// The wait for input is relative: a clock set back while it waited finds
// the second more than a second away, and takes the next one from now.
void WaitForNextLine() {
    int64_t deadline = NextWholeSecond();
    while (!bar.ended && platform::NowMilliseconds() < deadline) {
        if (deadline - platform::NowMilliseconds() > 1000) deadline = NextWholeSecond();
        bool input = false;
        if (bar.inputEnded) {
            if (!platform::WaitUntil(deadline)) EndRun(0);
        } else {
            input = platform::WaitForStandardInput(deadline);
            if (!input && platform::StopRequested()) EndRun(0);
        }
        if (platform::WakeSignalWaiting() && TakeWakeSignal()) return;
        if (!input) continue;
        TakeBarInput();
        if (bar.clickWaiting) {
            OpenFromClick();
            return;
        }
    }
}

}  // namespace

int RunFollow(const char* format, bool json, bool (*openDisplay)()) {
    platform::SetProfilesReadOnly(true);  // a status line only reads the settings
    platform::CatchStopSignals();
    platform::CatchWakeSignals();
    LoadFollowedSettings(format);
    if (!WriteFollowOpening(stdout, json)) return ExitCodeAfterFailedWrite();
    bar.format = format;
    bar.json = json;
    bar.openDisplay = openDisplay;
    bar.inputEnded = !json;
    while (!bar.ended) {
        WriteLine();
        if (!bar.ended) WaitForNextLine();
    }
    return bar.exitCode;
}
