// The month and day name editors (106 and 110): one procedure for both
// templates. The list is a working copy of the table; OK copies it back into
// the slots, and the next save writes them to the file.
#include <cstring>

#include "dialogs/dialogs.h"
#include "platform/utf8.h"
#include "resources/kezdlg.h"
#include "state/app_state.h"

namespace {

constexpr int kNamesTextSize = 100;  // what the edit field and a row give, NUL included

void NamesOnInit(HWND dialog, LPARAM slots) {
    bool days = slots == kDayCount;
    const char(*table)[kNameSize] = days ? app.dayNames : app.monthNames;
    int count = days ? kDayCount : kMonthCount;
    for (int i = 0; i < count; ++i) SendDlgItemMessage(dialog, kNamesList, LB_ADDSTRING, 0, MakeFarPointer(table[i]));
    int current = app.now == nullptr ? 0 : days ? app.now->weekday : app.now->month;
    SendDlgItemMessage(dialog, kNamesList, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
}

void NamesOnReplace(HWND dialog) {
    char text[kNamesTextSize];
    if (GetDlgItemText(dialog, kNamesEditField, text, kNamesTextSize) <= 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    LRESULT selected = SendDlgItemMessage(dialog, kNamesList, LB_GETCURSEL, 0, 0);
    if (selected < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    SetDlgItemText(dialog, kNamesEditField, "");
    WPARAM index = static_cast<WPARAM>(selected);
    SendDlgItemMessage(dialog, kNamesList, LB_DELETESTRING, index, 0);
    SendDlgItemMessage(dialog, kNamesList, LB_INSERTSTRING, index, MakeFarPointer(text));
}

// A row's text cut to the slot on a character boundary. A row longer than
// the buffer (none can be: rows come from the slots and the edit field) is
// left as the slot holds it rather than read past the buffer.
void StoreRow(HWND dialog, int row, char* slot) {
    LRESULT length = SendDlgItemMessage(dialog, kNamesList, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length < 0 || length >= kNamesTextSize) return;
    char text[kNamesTextSize];
    SendDlgItemMessage(dialog, kNamesList, LB_GETTEXT, static_cast<WPARAM>(row), MakeFarPointer(text));
    size_t kept = Utf8CutBytes(text, std::strlen(text), kNameSize - 1);
    std::memcpy(slot, text, kept);
    slot[kept] = '\0';
}

// The table is told by the list's length, as the list was filled from it.
void NamesOnOk(HWND dialog) {
    int count = static_cast<int>(SendDlgItemMessage(dialog, kNamesList, LB_GETCOUNT, 0, 0));
    bool days = count == kDayCount;
    char(*table)[kNameSize] = days ? app.dayNames : app.monthNames;
    int slots = days ? kDayCount : kMonthCount;
    for (int i = 0; i < count && i < slots; ++i) StoreRow(dialog, i, table[i]);
    EndDialog(dialog, IDOK);
}

void NamesOnCommand(HWND dialog, WPARAM id) {
    if (id == IDOK) NamesOnOk(dialog);
    else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
    else if (id == kNamesReplaceButton) NamesOnReplace(dialog);
}

}  // namespace

BOOL NamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: NamesOnInit(dialog, lParam); return TRUE;
        case WM_COMMAND: NamesOnCommand(dialog, wParam); return TRUE;
        default: return FALSE;
    }
}
