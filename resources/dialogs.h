// The clock's nine dialog templates, as constant data for the dialog
// manager. resources.cpp hands them to the platform by number; the dialog
// procedures open them with DialogBox and the numbers of kezdlg.h.
#pragma once

#include "platform/dialogs.h"

extern const platform::DialogTemplate kSetupTemplate;       // 103
extern const platform::DialogTemplate kFormatsTemplate;     // 201
extern const platform::DialogTemplate kVariablesTemplate;   // 303
extern const platform::DialogTemplate kMonthNamesTemplate;  // 106
extern const platform::DialogTemplate kDayNamesTemplate;    // 110
extern const platform::DialogTemplate kColorsTemplate;      // 500
extern const platform::DialogTemplate kAlarmTemplate;       // 1001
extern const platform::DialogTemplate kCalendarTemplate;    // 300
extern const platform::DialogTemplate kHolidaysTemplate;    // 400
