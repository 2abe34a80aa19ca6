// The calendar dialog: one month under one-letter weekday headings, Monday
// first, Sundays and holidays in red and, while the current month is shown,
// its title in blue and today on a band of its own. The scroll bar under the
// grid steps by months with its arrows and by years with its page areas and
// thumb.
#include <cstring>

#include "calendar/calendar.h"
#include "platform/gdi.h"
#include "platform/utf8.h"
#include "resources/kezdlg.h"
#include "state/app_state.h"

namespace {

constexpr int kFirstScrollYear = 1900;
constexpr int kLastScrollYear = 2200;
// The arrows go on past the scroll range, but the year stays a year: the
// last month they reach is December of this one.
constexpr int kLastYear = 9999;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void ShowInitials(HWND dialog) {
    for (int i = 0; i < kDayCount; ++i) {
        const char* name = app.dayNames[(i + 1) % kDayCount];
        char initial[8] = "";
        size_t bytes = Utf8CharacterBytes(name, std::strlen(name));
        std::memcpy(initial, name, bytes < sizeof initial ? bytes : 0);
        SetDlgItemText(dialog, kCalendarMondayHeader + i, initial);
    }
}

void CreateCalendarBrush() { app.calendarBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW)); }

void DeleteCalendarBrush() {
    if (app.calendarBrush != HBRUSH{}) DeleteObject(app.calendarBrush);
    app.calendarBrush = HBRUSH{};
}

BOOL CalendarOnInit(HWND dialog) {
    app.now = ReadLocalTime();
    app.calendarYear = static_cast<int16_t>(app.now->yearsSince1900 + 1900);
    app.calendarMonth = static_cast<int16_t>(app.now->month + 1);
    FillMonthGrid(dialog, app.calendarMonth, app.calendarYear);
    HWND bar = GetDlgItem(dialog, kCalendarYearBar);
    SetScrollRange(bar, SB_CTL, kFirstScrollYear, kLastScrollYear, FALSE);
    SetScrollPos(bar, SB_CTL, app.calendarYear, TRUE);
    ShowInitials(dialog);
    CreateCalendarBrush();
    return TRUE;
}

bool IsRed(int id) {
    if (id == kCalendarSundayHeader) return true;
    if (id < kCalendarFirstDayCell || id > kCalendarLastDayCell) return false;
    return app.holidayFlags[id - kCalendarFirstDayCell] != 0 || (id - 400) % 7 == 0;
}

bool ShowsCurrentMonth() {
    return app.calendarYear == app.now->yearsSince1900 + 1900 && app.calendarMonth == app.now->month + 1;
}

// The first two characters of the control's text as a decimal number.
int ShownNumber(HWND control) {
    char text[3];
    GetWindowText(control, text, sizeof text);
    const char* position = text;
    while (*position == ' ') ++position;
    int number = 0;
    for (; *position >= '0' && *position <= '9'; ++position) number = number * 10 + (*position - '0');
    return number;
}

LRESULT CalendarOnCtlColor(HDC dc, LPARAM lParam) {
    // Before the dialog is initialised there is no brush and no time yet.
    if (HIWORD(static_cast<DWORD>(lParam)) != CTLCOLOR_STATIC || app.calendarBrush == HBRUSH{}) return FALSE;
    HWND control{LOWORD(static_cast<DWORD>(lParam))};
    COLORREF background = GetSysColor(COLOR_WINDOW);
    int id = GetWindowWord(control, GWW_ID);
    bool red = IsRed(id);
    if (red) SetTextColor(dc, kRed);
    if (ShowsCurrentMonth()) {
        if (id == kCalendarTitle) {
            SetTextColor(dc, kBlue);
        } else if (ShownNumber(control) == app.now->dayOfMonth) {
            SetTextColor(dc, kWhite);
            background = red ? kRed : kBlue;
        }
    }
    SetBkColor(dc, background);
    return HandleValue(app.calendarBrush);
}

// The change a scroll code makes before the common step; false when it
// makes none and nothing more happens.
bool ApplyScrollCode(WPARAM code, LPARAM lParam) {
    switch (code) {
        case SB_LINEDOWN:
            if (app.calendarMonth >= 12 && app.calendarYear >= kLastYear) return false;
            ++app.calendarMonth;
            return true;
        case SB_LINEUP: --app.calendarMonth; return true;
        case SB_THUMBTRACK: app.calendarYear = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))); return true;
        case SB_PAGEDOWN:
            if (app.calendarYear >= kLastScrollYear) return false;
            ++app.calendarYear;
            return true;
        case SB_PAGEUP:
            if (app.calendarYear <= kFirstScrollYear) return false;
            --app.calendarYear;
            return true;
        default: return false;
    }
}

void CalendarOnScroll(HWND dialog, WPARAM code, LPARAM lParam) {
    if (!ApplyScrollCode(code, lParam)) return;
    if (app.calendarMonth > 12) {
        app.calendarMonth = 1;
        ++app.calendarYear;
    }
    if (app.calendarMonth < 1) {
        if (app.calendarYear == kFirstScrollYear) {
            app.calendarMonth = 1;
            return;
        }
        app.calendarMonth = 12;
        --app.calendarYear;
    }
    SetScrollPos(GetDlgItem(dialog, kCalendarYearBar), SB_CTL, app.calendarYear, TRUE);
    FillMonthGrid(dialog, app.calendarMonth, app.calendarYear);
}

}  // namespace

BOOL CalendarDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return CalendarOnInit(dialog);
        case WM_CTLCOLOR: return static_cast<BOOL>(CalendarOnCtlColor(HDC{wParam}, lParam));
        case WM_HSCROLL: CalendarOnScroll(dialog, wParam, lParam); return TRUE;
        case WM_COMMAND:
            if (wParam == IDCANCEL) EndDialog(dialog, IDCANCEL);
            return TRUE;
        case WM_SYSCOLORCHANGE:
            DeleteCalendarBrush();
            CreateCalendarBrush();
            return TRUE;
        case WM_DESTROY: DeleteCalendarBrush(); return TRUE;
        default: return FALSE;
    }
}
