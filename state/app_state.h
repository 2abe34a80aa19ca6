// AppState: every setting and every piece of run-time state of a running
// clock, in one record of static storage. It lives in a room of its own,
// below every room that reads it: it includes nothing of the clock. Procedures read and write its fields
// in place; nothing copies it or passes it around. Beside it stand the fixed
// tables: the palette and the month lengths (the catalogue of variables is
// the format engine's, format/variables.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/types.h"

constexpr int kFormatSize = 100;  // a format or a display text, NUL included
constexpr int kNameSize = 30;     // a month or day name, NUL included
constexpr int kMonthCount = 12;
constexpr int kDayCount = 7;
constexpr int kCalendarCells = 42;

template <int Slots>
using NameTable = char[Slots][kNameSize];

constexpr UINT ClockTimerId = 1111;

struct AppState {
    // Persisted settings.
    int16_t formatNumber = 1;  // -1 after the selected format was deleted
    char currentFormat[kFormatSize] = "$M $d, $D $a4, $h2:$n2:$s2";
    uint16_t beepCount = 1;
    uint16_t beepType = 0;
    uint16_t alwaysOnTop = 1;
    uint16_t alarmHour = 24;  // outside 0-23: the alarm is off
    uint16_t alarmMinute = 0;
    int16_t posX = 0;
    int16_t posY = 0;
    int16_t textColorIndex = 2;   // light grey
    int16_t backColorIndex = 12;  // blue
    // clang-format off
    NameTable<kMonthCount> monthNames = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
    NameTable<kDayCount> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
    // clang-format on

    // Run-time state of the clock.
    int8_t timerSeconds = 1;
    int16_t lastHour = -1;      // -1: the first expansion is a change of hour
    uint8_t alarmCounter = 1;   // 0 silenced, 1 armed, higher: beeps of the alarm
    TimeFields* now = nullptr;  // the local time of the latest expansion
    int16_t lastDay = -1;       // -1: the first paint is a change of day
    char displayText[kFormatSize] = "";
    int16_t textWidth = 0;
    int16_t textHeight = 0;
    HINSTANCE hInstance{};
    HWND hwndClock{};
    HBRUSH backBrush{};
    HBRUSH classBrush{};  // the background the clock's window class was registered with

    // Working fields of the dialogs.
    int16_t colorsTextIndex = 0;
    int16_t colorsBackIndex = 0;
    HBRUSH colorsPreviewBrush{};
    int16_t calendarMonth = 0;
    int16_t calendarYear = 0;
    HBRUSH calendarBrush{};
    uint8_t holidayFlags[kCalendarCells] = {};
    int16_t holidaysMonth = 0;
    HWND hwndHolidayList{};
    // The formats editor's number of the selected format: it follows the
    // format through deletions and reaches formatNumber only at OK.
    int16_t formatsNumber = -1;
    // The format list as the editor opened with it, to tell its own changes
    // from another clock's at OK.
    std::vector<std::string> formatsSeen;
    // Set while the setup dialog fills its previews: an expansion may open
    // the alarm's box, under which the dialog's commands wait for the fill.
    bool setupFilling = false;
};

extern AppState app;

// Puts every field back to its initial value (tests start each case afresh).
void ResetAppState();

// Hands the clock a new background brush (the colours dialog's OK). The old
// one is deleted at once unless the window class still names it; that one
// goes when WinMain ends, after the class.
void ReplaceBackBrush(HBRUSH brush);

// clang-format off
constexpr COLORREF Palette16[16] = {
    RGB(255, 255, 255), RGB(0, 0, 0),     RGB(192, 192, 192), RGB(128, 128, 128),
    RGB(255, 0, 0),     RGB(128, 0, 0),   RGB(255, 255, 0),   RGB(128, 128, 0),
    RGB(0, 255, 0),     RGB(0, 128, 0),   RGB(0, 255, 255),   RGB(0, 128, 128),
    RGB(0, 0, 255),     RGB(0, 0, 128),   RGB(255, 0, 255),   RGB(128, 0, 128),
};
// clang-format on

// Common-year month lengths, January first. Read them through daysInMonth,
// which takes the month as people count it, so that no caller indexes the
// table off by one.
constexpr uint8_t kCommonYearMonthLengths[kMonthCount] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The common-year length of `month` (1-12, February 28); 0 for any other month.
constexpr int daysInMonth(int month) {
    return month >= 1 && month <= kMonthCount ? kCommonYearMonthLengths[month - 1] : 0;
}
