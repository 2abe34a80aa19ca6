// The calendar: the month calendar dialog, its month grid, and the holidays
// editor whose lists the grid paints red.
#pragma once

#include "platform/dialogs.h"

// 300, opened by the clock's calendar command and the setup dialog.
BOOL CalendarDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Lays out `month` (1-12) of `year` in the calendar dialog: the title, the day
// numbers in the six-by-seven grid (Monday first) and app.holidayFlags.
void FillMonthGrid(HWND dialog, int month, int year);

// 400, the holidays editor, opened by the setup dialog.
BOOL HolidaysDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The stored list of `month` (1-12) into the combo box, and back.
void LoadHolidays(int month, HWND combo);
void SaveHolidays(int month, HWND combo);
