// The numbers of the clock's dialog resources and of the controls inside
// them, by name. The dialog procedures tell commands apart by these ids, and
// the templates in dialogs.cpp are built from them, so a number lives here
// once. Controls are named after their dialog: the same number means
// different controls in different dialogs (111 is a list in three of them).
#pragma once

#include "platform/system.h"  // IDOK, IDCANCEL

// Dialog resources.
constexpr int kSetupDialog = 103;
constexpr int kFormatsDialog = 201;
constexpr int kVariablesDialog = 303;
constexpr int kMonthNamesDialog = 106;
constexpr int kDayNamesDialog = 110;
constexpr int kColorsDialog = 500;
constexpr int kAlarmDialog = 1001;
constexpr int kCalendarDialog = 300;
constexpr int kHolidaysDialog = 400;

// A static text that no procedure addresses. The templates store it as the
// 16-bit id 0xFFFF.
constexpr int kUnnamedControl = -1;

// Setup dialog. A button that opens another dialog carries that dialog's
// number as its id, so the command is also the resource to open.
constexpr int kSetupFirstCreditsLine = 103;
constexpr int kSetupSecondCreditsLine = 200;
constexpr int kSetupThirdCreditsLine = 501;
constexpr int kSetupFormatList = 100;
constexpr int kSetupCalendarButton = kCalendarDialog;
constexpr int kSetupFormatsButton = kFormatsDialog;
constexpr int kSetupHolidaysButton = kHolidaysDialog;
constexpr int kSetupColorsButton = kColorsDialog;
constexpr int kSetupAlarmButton = kAlarmDialog;
constexpr int kSetupBeepOnHourBox = 202;
constexpr int kSetupAlwaysOnTopBox = 102;
constexpr int kSetupExitButton = 302;  // also the dialog's result on Exit
constexpr int kSetupBuildDate = 502;

// Formats editor. Months and days open the name editors, Variables the
// picker, each by its dialog number.
constexpr int kFormatsAddButton = 108;
constexpr int kFormatsDeleteButton = 109;
constexpr int kFormatsVariablesButton = kVariablesDialog;
constexpr int kFormatsDaysButton = kDayNamesDialog;
constexpr int kFormatsMonthsButton = kMonthNamesDialog;
constexpr int kFormatsEditField = 107;
constexpr int kFormatsList = 100;

// Variable picker.
constexpr int kVariablesList = 111;

// Month and day name editors (one procedure, two templates).
constexpr int kNamesEditField = 112;
constexpr int kNamesList = 111;
constexpr int kNamesReplaceButton = 301;

// Colours dialog.
constexpr int kColorsPreviewFrame = 502;
constexpr int kColorsPreview = 503;
constexpr int kColorsTextBar = 506;
constexpr int kColorsBackgroundBar = 507;

// Alarm time dialog.
constexpr int kAlarmHourField = 1004;
constexpr int kAlarmMinuteField = 1005;

// Calendar. Header 351 + i shows weekday i counted from Monday; day cell
// 401 + 7 * row + column is row 0-5, column 0-6 (Monday first) of the grid.
constexpr int kCalendarTitle = 103;
constexpr int kCalendarMondayHeader = 351;
constexpr int kCalendarSundayHeader = 357;
constexpr int kCalendarFirstDayCell = 401;
constexpr int kCalendarLastDayCell = 442;
constexpr int kCalendarYearBar = 303;

// Holidays editor. Its only way out, "Close", is the Cancel command.
constexpr int kHolidaysMonthList = 111;
constexpr int kHolidaysDayList = 403;
constexpr int kHolidaysAddButton = 108;
constexpr int kHolidaysDeleteButton = 109;
constexpr int kHolidaysCloseButton = IDCANCEL;
