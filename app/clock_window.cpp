// The clock window: a popup that is nothing but its caption bar. Its
// procedure paints the whole window itself, the text alone once a second and
// everything when the frame or the activation changes, and turns clicks on
// the caption and a few keys into the clock's commands.
#include "app/clock_window.h"

#include <cstring>

#include "calendar/calendar.h"
#include "dialogs/dialogs.h"
#include "format/expand_format.h"
#include "platform/dialogs.h"
#include "platform/metrics.h"
#include "resources/kezdlg.h"
#include "settings/settings.h"
#include "state/app_state.h"

int ClockTextMargin() { return platform::ScaledLine(2); }

namespace {

COLORREF PaletteColor(int16_t index) { return Palette16[index & 15]; }

// The full paint fills the window first; the text paint draws only the
// text, on its own background colour.
void PaintClock(HWND window, bool full) {
    HDC dc = GetWindowDC(window);
    if (full) {
        RECT fill{0, 0, app.textWidth, static_cast<int16_t>(app.textHeight + ClockTextMargin())};
        FillRect(dc, &fill, app.backBrush);
    }
    SetBkColor(dc, PaletteColor(app.backColorIndex));
    SetTextColor(dc, PaletteColor(app.textColorIndex));
    ExpandFormat(app.currentFormat, app.displayText);
    TextOut(dc, 0, 0, app.displayText, static_cast<int>(std::strlen(app.displayText)));
    ReleaseDC(window, dc);
    if (app.now->dayOfMonth != app.lastDay) {
        ResizeToText(window, app.displayText);
        app.lastDay = app.now->dayOfMonth;
        MessageBeep(app.beepType);
    }
}

// The setup dialog's Exit destroys the clock: then nothing more is done with
// it. A dialog that could not be created (-1) counts as not confirmed.
void OpenSetupDialog(HWND window) {
    app.alarmCounter = 0;
    int result = DialogBox(app.hInstance, kSetupDialog, window, SetupDlgProc);
    if (!IsWindow(window)) return;
    if (result == IDOK) SaveSettings();
    ResizeToText(window, app.displayText);
}

// The calendar changes nothing of the clock: its result is ignored, and
// nothing is re-sized or saved.
void OpenCalendar(HWND window) {
    app.alarmCounter = 0;
    DialogBox(app.hInstance, kCalendarDialog, window, CalendarDlgProc);
}

LRESULT OnCreate(HWND window) {
    ResizeToText(window, app.displayText);
    SetTimer(window, ClockTimerId, static_cast<UINT>(app.timerSeconds * 1000), nullptr);
    return 0;
}

LRESULT OnDestroy(HWND window) {
    KillTimer(window, ClockTimerId);
    PostQuitMessage(0);
    return 0;
}

// A place the desktop chose as it showed the clock (off a panel, say) is
// where the clock is, but not where the user put it: it is not saved.
LRESULT OnMove(HWND window, WPARAM how) {
    if (how == MOVE_BYDESKTOP) return 0;
    RECT rect;
    GetWindowRect(window, &rect);
    app.posX = rect.left;
    app.posY = rect.top;
    SaveSettings();
    return 0;
}

LRESULT OnActivate(HWND window) {
    SetFocus(window);
    PaintClock(window, true);
    return 0;
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    app.alarmCounter = 0;
    if (key == VK_DELETE) DestroyWindow(window);
    else if (key == VK_F2) PostMessage(window, WM_NCRBUTTONUP, 0, 0);
    else if (key == VK_F1) OpenSetupDialog(window);
    return 0;
}

}  // namespace

LRESULT ClockWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return OnCreate(window);
        case WM_DESTROY: return OnDestroy(window);
        case WM_MOVE: return OnMove(window, wParam);
        case WM_ACTIVATE: return OnActivate(window);
        case WM_NCPAINT: PaintClock(window, true); return 0;
        case WM_TIMER: PaintClock(window, false); return 0;
        case WM_NCLBUTTONDOWN: app.alarmCounter = 0; return DefWindowProc(window, message, wParam, lParam);
        case WM_NCLBUTTONDBLCLK: OpenSetupDialog(window); return 0;
        case WM_NCRBUTTONUP: OpenCalendar(window); return 0;
        case WM_KEYDOWN: return OnKeyDown(window, wParam);
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

void ResizeToText(HWND window, char* text) {
    ExpandFormat(app.currentFormat, text);
    HDC dc = GetDC(window);
    DWORD extent = GetTextExtent(dc, text, static_cast<int>(std::strlen(text)));
    ReleaseDC(window, dc);
    app.textWidth = static_cast<int16_t>(LOWORD(extent));
    app.textHeight = static_cast<int16_t>(HIWORD(extent));
    MoveWindow(window, app.posX, app.posY, app.textWidth, app.textHeight + ClockTextMargin(), TRUE);
}
