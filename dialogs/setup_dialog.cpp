// The setup dialog (103): a preview of every stored format to pick the
// clock's format from, the hourly chime and always-on-top switches, and the
// buttons to the other dialogs and to Exit. The format choice and the two
// switches reach AppState only through OK; the clock saves after it.
#include <array>
#include <cstdio>
#include <cstring>

#include "calendar/calendar.h"
#include "dialogs/dialogs.h"
#include "format/expand_format.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "settings/names.h"
#include "settings/settings_file.h"
#include "state/app_state.h"

namespace {

// The credits lines are kept scrambled in the program and unscrambled into
// a local buffer when the dialog opens. Each byte is mixed with its position,
// so no line reads as plain text in the executable.
constexpr int kCreditsSize = 40;
using Scrambled = std::array<char, kCreditsSize>;

constexpr char ScrambleByte(char byte, int position) {
    return static_cast<char>(static_cast<unsigned char>(byte) ^ (0xA5 ^ (position * 7)));
}

constexpr Scrambled Scramble(const char* text) {
    Scrambled out{};
    for (int i = 0; i < kCreditsSize - 1 && text[i] != '\0'; ++i)
        out[static_cast<size_t>(i)] = ScrambleByte(text[i], i);
    return out;
}

constexpr Scrambled kCredits[] = {
    Scramble("devezar 2.02"),
    Scramble("Time display"),
    Scramble("A clock in its caption bar"),
};
constexpr int kCreditsLines[] = {kSetupFirstCreditsLine, kSetupSecondCreditsLine, kSetupThirdCreditsLine};

void SetCreditsLines(HWND dialog) {
    for (int line = 0; line < 3; ++line) {
        char text[kCreditsSize];
        const Scrambled& scrambled = kCredits[line];
        int i = 0;
        for (; i < kCreditsSize - 1 && scrambled[static_cast<size_t>(i)] != '\0'; ++i)
            text[i] = ScrambleByte(scrambled[static_cast<size_t>(i)], i);
        text[i] = '\0';
        SetDlgItemText(dialog, kCreditsLines[line], text);
    }
}

void SelectFormatRow(HWND dialog) {
    // Row formatNumber - 1; LB_SETCURSEL selects nothing for a row that is not there.
    SendDlgItemMessage(dialog, kSetupFormatList, LB_SETCURSEL, static_cast<WPARAM>(app.formatNumber - 1), 0);
}

// Stored values the boxes cannot show take the nearest state: any non-zero
// Top is on, a Beep above 2 shows grey, so OK keeps what the file meant.
void SetSwitches(HWND dialog) {
    CheckDlgButton(dialog, kSetupBeepOnHourBox, app.beepCount > BST_INDETERMINATE ? BST_INDETERMINATE : app.beepCount);
    CheckDlgButton(dialog, kSetupAlwaysOnTopBox, app.alwaysOnTop != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void SetupOnInit(HWND dialog) {
    LoadNames();
    SetCreditsLines(dialog);
    SetDlgItemText(dialog, kSetupBuildDate, "Apr 22 1996");
    FillFormatPreviews(dialog);
    SelectFormatRow(dialog);
    SetSwitches(dialog);
}

// Reads format `number` into `format`; the length read, 0 when the key is
// absent or empty.
int ReadFormat(int number, char* format) {
    char key[12];  // any int in decimal
    std::snprintf(key, sizeof key, "%d", number);
    return GetPrivateProfileString(kFormatSection, key, "", format, kFormatSize, kSettingsFile);
}

// No selection leaves formatNumber at -1 and the dialog open. A selected row
// whose key has vanished since the fill (another clock, a hand edit) counts
// as no selection, so an empty format is never adopted and saved.
void SetupOnOk(HWND dialog) {
    LRESULT row = SendDlgItemMessage(dialog, kSetupFormatList, LB_GETCURSEL, 0, 0);
    app.formatNumber = static_cast<int16_t>(row);
    char format[kFormatSize];
    if (row < 0 || ReadFormat(static_cast<int>(row) + 1, format) <= 0) {
        app.formatNumber = -1;
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    app.beepCount = static_cast<uint16_t>(IsDlgButtonChecked(dialog, kSetupBeepOnHourBox));
    app.alwaysOnTop = static_cast<uint16_t>(IsDlgButtonChecked(dialog, kSetupAlwaysOnTopBox));
    SetWindowPos(app.hwndClock, app.alwaysOnTop != 0 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    app.formatNumber = static_cast<int16_t>(row + 1);
    std::memcpy(app.currentFormat, format, std::strlen(format) + 1);
    EndDialog(dialog, IDOK);
}

// Whatever the editor answers, the list shows the file as it now is.
void SetupOnFormats(HWND dialog) {
    DialogBox(app.hInstance, kFormatsDialog, dialog, FormatsDlgProc);
    SendDlgItemMessage(dialog, kSetupFormatList, LB_RESETCONTENT, 0, 0);
    FillFormatPreviews(dialog);
    SelectFormatRow(dialog);
}

// Each button opens the dialog of its own number; the result is not looked at.
void SetupOnCalendar(HWND dialog) { DialogBox(app.hInstance, kCalendarDialog, dialog, CalendarDlgProc); }
void SetupOnHolidays(HWND dialog) { DialogBox(app.hInstance, kHolidaysDialog, dialog, HolidaysDlgProc); }
void SetupOnColors(HWND dialog) { DialogBox(app.hInstance, kColorsDialog, dialog, ColorsDlgProc); }
void SetupOnAlarm(HWND dialog) { DialogBox(app.hInstance, kAlarmDialog, dialog, AlarmDlgProc); }

// Destroying the clock ends the program; the dialog, owned by the clock,
// goes with it, so it is ended only if it is still there.
void SetupOnExit(HWND dialog) {
    DestroyWindow(GetParent(dialog));
    if (IsWindow(dialog)) EndDialog(dialog, kSetupExitButton);
}

void SetupOnCommand(HWND dialog, WPARAM id) {
    if (app.setupFilling) return;  // the alarm's box opened inside a preview
    switch (id) {
        case IDOK: SetupOnOk(dialog); break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        case kSetupFormatsButton: SetupOnFormats(dialog); break;
        case kSetupCalendarButton: SetupOnCalendar(dialog); break;
        case kSetupHolidaysButton: SetupOnHolidays(dialog); break;
        case kSetupColorsButton: SetupOnColors(dialog); break;
        case kSetupAlarmButton: SetupOnAlarm(dialog); break;
        case kSetupExitButton: SetupOnExit(dialog); break;
        default: break;
    }
}

}  // namespace

// Keys "1", "2", ... up to the first absent or empty one, each shown as its
// expansion at this moment. Every expansion runs the chime and alarm check.
void FillFormatPreviews(HWND dialog) {
    app.setupFilling = true;
    for (int n = 1;; ++n) {
        char format[kFormatSize];
        if (ReadFormat(n, format) <= 0) break;
        char preview[kFormatSize];
        ExpandFormat(format, preview);
        if (!IsWindow(dialog)) break;  // the clock was closed under the alarm's box
        if (SendDlgItemMessage(dialog, kSetupFormatList, LB_ADDSTRING, 0, MakeFarPointer(preview)) < 0) break;
    }
    app.setupFilling = false;
}

BOOL SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: SetupOnInit(dialog); return TRUE;
        case WM_COMMAND: SetupOnCommand(dialog, wParam); return TRUE;
        default: return FALSE;
    }
}
