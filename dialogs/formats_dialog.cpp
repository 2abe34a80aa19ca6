// The formats editor (201): the stored format list as raw texts, a working
// copy in a list box. OK writes the section back whole, keys "1" to n in list
// order; Cancel leaves the file as it is.
//
// The editor keeps its own number of the selected format (app.formatsNumber)
// and follows it through deletions; formatNumber takes it only at OK. A save
// while the editor is open (the clock moved) so never writes currentFormat
// over a key of the new numbering, which reaches the file only at OK.
#include <cstdio>
#include <cstring>

#include "dialogs/dialogs.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "settings/settings_file.h"
#include "state/app_state.h"

namespace {

constexpr int kTokenSize = 16;  // at most 15 characters of a catalogue row

void SetButtons(HWND dialog, bool add, bool del) {
    EnableWindow(GetDlgItem(dialog, kFormatsAddButton), add ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, kFormatsDeleteButton), del ? TRUE : FALSE);
}

LRESULT ListMessage(HWND dialog, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessage(dialog, kFormatsList, message, wParam, lParam);
}

void SelectRow(HWND dialog, LRESULT row) { ListMessage(dialog, LB_SETCURSEL, static_cast<WPARAM>(row)); }

// Appends keys "1", "2", ... up to the first absent or empty one.
int FillFormatList(HWND dialog) {
    int rows = 0;
    for (int n = 1;; ++n) {
        char key[12];  // any int in decimal
        std::snprintf(key, sizeof key, "%d", n);
        char format[kFormatSize];
        if (GetPrivateProfileString(kFormatSection, key, "", format, kFormatSize, kSettingsFile) <= 0) break;
        if (ListMessage(dialog, LB_ADDSTRING, 0, MakeFarPointer(format)) < 0) break;
        ++rows;
    }
    return rows;
}

// A formatNumber that names no row is "not in the list": OK leaves -1, so a
// later save cannot write currentFormat over a format added at that number.
void FormatsOnInit(HWND dialog) {
    int rows = FillFormatList(dialog);
    bool listed = app.formatNumber >= 1 && app.formatNumber <= rows;
    app.formatsNumber = listed ? app.formatNumber : int16_t{-1};
    SelectRow(dialog, app.formatsNumber - 1);
    SetButtons(dialog, false, true);
}

void FormatsOnEditChange(HWND dialog) {
    SetButtons(dialog, true, false);
    SelectRow(dialog, -1);
}

void FormatsOnRowSelected(HWND dialog) {
    LRESULT row = ListMessage(dialog, LB_GETCURSEL);
    if (row < 0) return;
    LRESULT length = ListMessage(dialog, LB_GETTEXTLEN, static_cast<WPARAM>(row));
    if (length < 0 || length >= kFormatSize) return;
    char format[kFormatSize];
    ListMessage(dialog, LB_GETTEXT, static_cast<WPARAM>(row), MakeFarPointer(format));
    SetDlgItemText(dialog, kFormatsEditField, format);  // an edit change: undone below
    SelectRow(dialog, row);
    SetButtons(dialog, false, true);
}

void FormatsOnAdd(HWND dialog) {
    char format[kFormatSize];
    if (GetDlgItemText(dialog, kFormatsEditField, format, kFormatSize) <= 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    LRESULT row = ListMessage(dialog, LB_ADDSTRING, 0, MakeFarPointer(format));
    if (row < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    SetDlgItemText(dialog, kFormatsEditField, "");
    SelectRow(dialog, row);
    SetButtons(dialog, false, true);
}

void FormatsOnDelete(HWND dialog) {
    LRESULT row = ListMessage(dialog, LB_GETCURSEL);
    if (row < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    LRESULT selectedFormatRow = app.formatsNumber - 1;
    if (row == selectedFormatRow) app.formatsNumber = -1;
    else if (row < selectedFormatRow) --app.formatsNumber;
    ListMessage(dialog, LB_DELETESTRING, static_cast<WPARAM>(row));
    SetDlgItemText(dialog, kFormatsEditField, "");
    SetButtons(dialog, false, false);
}

// A catalogue row's token: its first 15 characters at most, up to the first
// blank ("$DB:drv \tDisk drv ..." gives "$DB:drv").
void CopyToken(int row, char* token) {
    const char* text = VariableCatalog[row];
    int length = 0;
    while (length < kTokenSize - 1 && text[length] != '\0' && text[length] != ' ') ++length;
    std::memcpy(token, text, static_cast<size_t>(length));
    token[length] = '\0';
}

void FormatsOnVariables(HWND dialog) {
    int row = DialogBox(app.hInstance, kVariablesDialog, dialog, VariablesDlgProc);
    if (row < 0 || row >= kVariableCount) return;
    char token[kTokenSize];
    CopyToken(row, token);
    SendDlgItemMessage(dialog, kFormatsEditField, EM_REPLACESEL, 0, MakeFarPointer(token));
}

void WriteFormatList(HWND dialog) {
    WritePrivateProfileString(kFormatSection, nullptr, nullptr, kSettingsFile);
    int rows = static_cast<int>(ListMessage(dialog, LB_GETCOUNT));
    for (int i = 0; i < rows; ++i) {
        LRESULT length = ListMessage(dialog, LB_GETTEXTLEN, static_cast<WPARAM>(i));
        if (length < 0 || length >= kFormatSize) continue;  // no row is longer: Add cuts at 99
        char format[kFormatSize];
        ListMessage(dialog, LB_GETTEXT, static_cast<WPARAM>(i), MakeFarPointer(format));
        char key[12];  // any int in decimal
        std::snprintf(key, sizeof key, "%d", i + 1);
        WritePrivateProfileString(kFormatSection, key, format, kSettingsFile);
    }
}

void FormatsOnOk(HWND dialog) {
    if (IsWindowEnabled(GetDlgItem(dialog, kFormatsAddButton))) FormatsOnAdd(dialog);
    WriteFormatList(dialog);
    app.formatNumber = app.formatsNumber;
    EndDialog(dialog, IDOK);
}

void FormatsOnListNotice(HWND dialog, WORD notification) {
    if (notification == LBN_SELCHANGE) FormatsOnRowSelected(dialog);
}

void FormatsOnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
    WORD notification = HIWORD(static_cast<DWORD>(lParam));
    switch (id) {
        case IDOK: FormatsOnOk(dialog); break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        case kFormatsAddButton: FormatsOnAdd(dialog); break;
        case kFormatsDeleteButton: FormatsOnDelete(dialog); break;
        case kFormatsVariablesButton: FormatsOnVariables(dialog); break;
        case kFormatsMonthsButton:
            DialogBoxParam(app.hInstance, kMonthNamesDialog, dialog, NamesDlgProc, kMonthCount);
            break;
        case kFormatsDaysButton: DialogBoxParam(app.hInstance, kDayNamesDialog, dialog, NamesDlgProc, kDayCount); break;
        case kFormatsEditField:
            if (notification == EN_CHANGE) FormatsOnEditChange(dialog);
            break;
        case kFormatsList: FormatsOnListNotice(dialog, notification); break;
        default: break;
    }
}

}  // namespace

BOOL FormatsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: FormatsOnInit(dialog); return TRUE;
        case WM_COMMAND: FormatsOnCommand(dialog, wParam, lParam); return TRUE;
        default: return FALSE;
    }
}
