// The holidays editor: a list of months and, for the month picked, its days
// in a small sorted combo box. The combo box is the working copy of one
// month; the month is written to the settings file when another is picked
// and when the dialog closes, and that is the only way out.
#include <climits>
#include <cstdio>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/holiday_list.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "settings/settings_file.h"
#include "state/app_state.h"

namespace {

constexpr int kDayTextLimit = 2;        // what Add lets the user type
constexpr int kMostDaysBeforeAdd = 20;  // Add refuses once the box holds more
constexpr int kAddTextSize = 100;

// Holidays are the same every year, and 29 February is a day of some of
// them: February takes 1 to 29, and leap-year calendars show the 29th.
int LongestDay(int month) { return month == 2 ? 29 : daysInMonth(month); }

void MonthKey(int month, char (&key)[8]) { std::snprintf(key, sizeof key, "%d", month); }

// Appends ".n" when it and the closing dot still fit in what a reader takes.
bool AppendDay(char (&text)[kHolidayListReadSize], int& length, long day) {
    char piece[16];
    int pieceLength = std::snprintf(piece, sizeof piece, ".%ld", day);
    if (length + pieceLength + 1 > kHolidayListLength) return false;
    std::memcpy(text + length, piece, static_cast<size_t>(pieceLength) + 1);
    length += pieceLength;
    return true;
}

// Reads the entry at `index` as a day number; FALSE when there is no such
// entry. An entry too long for any day reads as 0.
bool ReadEntryDay(HWND combo, int index, long* day) {
    LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return false;
    char entry[kHolidayListReadSize];
    *day = 0;
    if (length < 0 || length >= static_cast<LRESULT>(sizeof entry)) return true;
    if (SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), MakeFarPointer(entry)) == CB_ERR) return false;
    *day = ParseDayNumber(entry);
    return true;
}

void SelectMonthShown(HWND dialog) {
    HWND months = GetDlgItem(dialog, kHolidaysMonthList);
    for (const char* name : app.monthNames) SendMessage(months, LB_ADDSTRING, 0, MakeFarPointer(name));
    SendMessage(months, LB_SETCURSEL, static_cast<WPARAM>(app.now->month), 0);
}

BOOL HolidaysOnInit(HWND dialog) {
    app.holidaysMonth = static_cast<int16_t>(app.now->month + 1);
    app.hwndHolidayList = GetDlgItem(dialog, kHolidaysDayList);
    SendMessage(app.hwndHolidayList, CB_LIMITTEXT, kDayTextLimit, 0);
    SelectMonthShown(dialog);
    LoadHolidays(app.holidaysMonth, app.hwndHolidayList);
    return TRUE;
}

void HolidaysOnMonthChange(HWND dialog) {
    SaveHolidays(app.holidaysMonth, app.hwndHolidayList);
    LRESULT selected = SendDlgItemMessage(dialog, kHolidaysMonthList, LB_GETCURSEL, 0, 0);
    app.holidaysMonth = static_cast<int16_t>(selected + 1);
    LoadHolidays(app.holidaysMonth, app.hwndHolidayList);
}

void HolidaysOnAdd() {
    HWND combo = app.hwndHolidayList;
    char text[kAddTextSize];
    int length = GetWindowText(combo, text, sizeof text);
    long day = ParseDayNumber(text);
    if (length <= 0 || day < 1 || day > LongestDay(app.holidaysMonth) ||
        SendMessage(combo, CB_GETCOUNT, 0, 0) > kMostDaysBeforeAdd) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    char entry[8];
    std::snprintf(entry, sizeof entry, "%ld", day);
    SendMessage(combo, CB_ADDSTRING, 0, MakeFarPointer(entry));
    SetWindowText(combo, "");
    SetFocus(combo);
}

void HolidaysOnDelete() {
    HWND combo = app.hwndHolidayList;
    LRESULT selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    SetWindowText(combo, "");
}

void HolidaysOnClose(HWND dialog) {
    SaveHolidays(app.holidaysMonth, app.hwndHolidayList);
    EndDialog(dialog, IDCANCEL);
}

BOOL HolidaysOnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
    switch (id) {
        case kHolidaysMonthList:
            if (HIWORD(static_cast<DWORD>(lParam)) == LBN_SELCHANGE) HolidaysOnMonthChange(dialog);
            break;
        case kHolidaysCloseButton: HolidaysOnClose(dialog); break;
        case kHolidaysAddButton: HolidaysOnAdd(); break;
        case kHolidaysDeleteButton: HolidaysOnDelete(); break;
        default: break;
    }
    return TRUE;
}

}  // namespace

void ReadHolidayList(int month, char (&list)[kHolidayListReadSize]) {
    char key[8];
    MonthKey(month, key);
    int length = GetPrivateProfileString(kHolidaysSection, key, "", list, sizeof list, kSettingsFile);
    if (length <= kHolidayListLength) return;
    if (list[kHolidayListLength] == '.') {
        list[kHolidayListLength + 1] = '\0';
        return;
    }
    int end = kHolidayListLength;
    while (end > 0 && list[end - 1] != '.') --end;
    list[end] = '\0';
}

long ParseDayNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        int digit = *text - '0';
        if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void LoadHolidays(int month, HWND combo) {
    char list[kHolidayListReadSize];
    ReadHolidayList(month, list);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    char* position = list;
    while (*position != '\0') {
        if (*position == '.') ++position;
        char* dot = std::strchr(position, '.');
        if (dot != nullptr) *dot = '\0';
        SendMessage(combo, CB_ADDSTRING, 0, MakeFarPointer(position));
        if (dot == nullptr) break;
        position = dot + 1;
    }
}

// Writes the valid days in list order; entries that are no day of the month
// are dropped, and so are whole trailing days that would make the value
// longer than a reader takes (only a hand-edited list can be that long).
void SaveHolidays(int month, HWND combo) {
    char text[kHolidayListReadSize] = "";
    int length = 0;
    long longest = LongestDay(month);
    bool full = false;
    long day = 0;
    for (int index = 0; ReadEntryDay(combo, index, &day); ++index) {
        if (day >= 1 && day <= longest && !full) full = !AppendDay(text, length, day);
    }
    if (length > 0) std::strcat(text, ".");
    char key[8];
    MonthKey(month, key);
    WritePrivateProfileString(kHolidaysSection, key, text, kSettingsFile);
}

BOOL HolidaysDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return HolidaysOnInit(dialog);
        case WM_COMMAND: return HolidaysOnCommand(dialog, wParam, lParam);
        default: return FALSE;
    }
}
