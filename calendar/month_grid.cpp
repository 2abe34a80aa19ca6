// The month grid: one month of one year laid out in the calendar's six rows
// of seven cells, Monday first, with the title above and a flag for every
// cell whose day is in the month's stored holiday list.
#include <cstdio>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/holiday_list.h"
#include "resources/kezdlg.h"
#include "state/app_state.h"

namespace {

constexpr const char* kBlankCell = "     ";

bool IsLeapYear(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int month, int year) { return month == 2 && IsLeapYear(year) ? 29 : daysInMonth(month); }

// Days of the months before `month` in a common year.
constexpr int kDaysBeforeMonth[kMonthCount] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The weekday of the 1st, Monday 0 to Sunday 6, from the count of days since
// the start of the Gregorian era; the count needs more than 16 bits.
int LeadingBlanks(int month, int year) {
    long y = month <= 2 ? year - 1L : year;
    long leapDays = y / 4 - y / 100 + y / 400;
    long count = 365L * year + kDaysBeforeMonth[month - 1] + 1 + leapDays;
    return static_cast<int>((count + 5) % 7);
}

void WriteTitle(HWND dialog, int month, int year) {
    char title[kNameSize + 16];  // any name, " - " and any year
    std::snprintf(title, sizeof title, "%s - %d", app.monthNames[month - 1], year);
    SetDlgItemText(dialog, kCalendarTitle, title);
}

bool IsHoliday(const char* list, int day) {
    char needle[8];
    std::snprintf(needle, sizeof needle, ".%d.", day);
    return std::strstr(list, needle) != nullptr;
}

}  // namespace

void FillMonthGrid(HWND dialog, int month, int year) {
    if (month < 1 || month > kMonthCount) return;
    int length = MonthLength(month, year);
    std::memset(app.holidayFlags, 0, sizeof app.holidayFlags);
    char list[kHolidayListReadSize];
    ReadHolidayList(month, list);
    int blanks = LeadingBlanks(month, year);
    WriteTitle(dialog, month, year);
    int day = 1;
    for (int cell = 0; cell < kCalendarCells; ++cell) {
        int id = kCalendarFirstDayCell + cell;
        if (cell < blanks || day > length) {
            SetDlgItemText(dialog, id, kBlankCell);
            continue;
        }
        SetDlgItemInt(dialog, id, static_cast<UINT>(day), TRUE);
        if (IsHoliday(list, day)) app.holidayFlags[cell] = 1;
        ++day;
    }
}
