// The alarm time dialog (1001): the hour and minute of the daily alarm in two
// fields. It answers FALSE to every message, so it takes no focus of its own
// when it opens. OK takes the fields as they read, unchecked: an empty field
// gives 0, an hour of 24 or more leaves the alarm off. Nothing is saved here;
// the setup dialog's OK saves.
#include <cstdint>
#include <cstdio>

#include "dialogs/dialogs.h"
#include "resources/kezdlg.h"
#include "state/app_state.h"

namespace {

// Two digits at least; a hand-edited file may hold any 16-bit value, which
// is shown whole.
void ShowAlarmField(HWND dialog, int id, uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    SetDlgItemText(dialog, id, text);
}

void AlarmOnInit(HWND dialog) {
    ShowAlarmField(dialog, kAlarmHourField, app.alarmHour);
    ShowAlarmField(dialog, kAlarmMinuteField, app.alarmMinute);
}

void AlarmOnOk(HWND dialog) {
    app.alarmHour = GetDlgItemInt(dialog, kAlarmHourField, nullptr, FALSE);
    app.alarmMinute = GetDlgItemInt(dialog, kAlarmMinuteField, nullptr, FALSE);
    EndDialog(dialog, IDOK);
}

}  // namespace

BOOL AlarmDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) AlarmOnInit(dialog);
    else if (message == WM_COMMAND && wParam == IDOK) AlarmOnOk(dialog);
    else if (message == WM_COMMAND && wParam == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return FALSE;
}
