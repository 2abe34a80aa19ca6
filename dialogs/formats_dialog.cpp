// The formats editor (201): the stored format list as raw texts, a working
// copy in a list box. OK writes the section back whole, keys "1" to n in list
// order; Cancel leaves the file as it is.
//
// Another clock may change the list while the editor is open. OK so rests on
// the list as it is on the disk then, not as the editor found it: the rows
// the editor deleted of those it opened with go, the rows it added follow,
// and what the other clock added or deleted meanwhile stays so.
//
// The editor keeps its own number of the selected format (app.formatsNumber)
// and follows it through deletions; formatNumber takes it only at OK. A save
// while the editor is open (the clock moved) so never writes currentFormat
// over a key of the new numbering, which reaches the file only at OK.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

using FormatList = std::vector<std::string>;

// Keys "1", "2", ... of the file as it is on the disk now (the flush reads
// again what another clock wrote), up to the first absent or empty one.
FormatList StoredFormats() {
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSettingsFile);
    FormatList formats;
    for (int n = 1;; ++n) {
        char key[12];  // any int in decimal
        std::snprintf(key, sizeof key, "%d", n);
        char format[kFormatSize];
        if (GetPrivateProfileString(kFormatSection, key, "", format, kFormatSize, kSettingsFile) <= 0) break;
        formats.emplace_back(format);
    }
    return formats;
}

FormatList ListedFormats(HWND dialog) {
    FormatList formats;
    int rows = static_cast<int>(ListMessage(dialog, LB_GETCOUNT));
    for (int i = 0; i < rows; ++i) {
        LRESULT length = ListMessage(dialog, LB_GETTEXTLEN, static_cast<WPARAM>(i));
        if (length < 0 || length >= kFormatSize) continue;  // no row is longer: Add cuts at 99
        char format[kFormatSize];
        ListMessage(dialog, LB_GETTEXT, static_cast<WPARAM>(i), MakeFarPointer(format));
        formats.emplace_back(format);
    }
    return formats;
}

// The list the editor opened with is kept (app.formatsSeen), to tell its
// own changes at OK from another clock's.
int FillFormatList(HWND dialog) {
    app.formatsSeen = StoredFormats();
    int rows = 0;
    for (const std::string& format : app.formatsSeen) {
        if (ListMessage(dialog, LB_ADDSTRING, 0, MakeFarPointer(format.c_str())) < 0) break;
        ++rows;
    }
    app.formatsSeen.resize(static_cast<size_t>(rows));
    return rows;
}

// The editor only deletes rows and adds them at the end, so its rows are
// those it opened with, less the deleted ones, then the added ones. Each
// deleted text takes one row of that text off the stored list; the added
// rows go after what is left.
FormatList MergeFormats(const FormatList& seen, const FormatList& edited, const FormatList& stored) {
    std::map<std::string, int> deleted;
    for (const std::string& format : seen) ++deleted[format];
    FormatList added;
    for (const std::string& format : edited) {
        int& left = deleted[format];
        if (left > 0) --left;
        else added.push_back(format);
    }
    FormatList merged;
    for (const std::string& format : stored) {
        auto found = deleted.find(format);
        if (found != deleted.end() && found->second > 0) --found->second;
        else merged.push_back(format);
    }
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

// The selected format's number in the merged list: where its text now
// stands; -1 when another clock deleted it.
int16_t NumberIn(const FormatList& merged, const FormatList& edited, int16_t number) {
    if (number < 1 || number > static_cast<int>(edited.size())) return -1;
    for (size_t i = 0; i < merged.size(); ++i)
        if (merged[i] == edited[static_cast<size_t>(number - 1)]) return static_cast<int16_t>(i + 1);
    return -1;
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
    FormatList edited = ListedFormats(dialog);
    FormatList merged = MergeFormats(app.formatsSeen, edited, StoredFormats());
    WritePrivateProfileString(kFormatSection, nullptr, nullptr, kSettingsFile);
    for (size_t i = 0; i < merged.size(); ++i) {
        char key[24];  // any size_t in decimal
        std::snprintf(key, sizeof key, "%zu", i + 1);
        WritePrivateProfileString(kFormatSection, key, merged[i].c_str(), kSettingsFile);
    }
    // Written at once, so that little can come between the read and the write.
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSettingsFile);
    app.formatsNumber = NumberIn(merged, edited, app.formatsNumber);
    app.formatsSeen.clear();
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
