// The variable picker (303): the catalogue of the format language's
// variables in a list, opened under the formats editor. Its result is the
// chosen row's index, which the editor turns into the token to insert.
#include <cstring>

#include "dialogs/dialogs.h"
#include "format/variables.h"
#include "resources/kezdlg.h"
#include "state/app_state.h"

namespace {

// The picker hangs below its parent, left edges flush, wherever that puts it:
// it is not pulled back onto the screen.
void PlaceUnderParent(HWND dialog) {
    RECT own{};
    RECT parent{};
    if (!GetWindowRect(dialog, &own) || !GetWindowRect(GetParent(dialog), &parent)) return;
    MoveWindow(dialog, parent.left, parent.bottom, own.right - own.left, own.bottom - own.top, FALSE);
}

void VariablesOnInit(HWND dialog) {
    for (const char* row : VariableCatalog)
        SendDlgItemMessage(dialog, kVariablesList, LB_ADDSTRING, 0, MakeFarPointer(row));
    PlaceUnderParent(dialog);
}

void VariablesOnChoose(HWND dialog) {
    LRESULT row = SendDlgItemMessage(dialog, kVariablesList, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(dialog, static_cast<int>(row));
}

void VariablesOnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
    bool doubleClick = id == kVariablesList && HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK;
    if (id == IDOK || doubleClick) VariablesOnChoose(dialog);
    else if (id == IDCANCEL) EndDialog(dialog, -1);
}

}  // namespace

BOOL VariablesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: VariablesOnInit(dialog); return TRUE;
        case WM_COMMAND: VariablesOnCommand(dialog, wParam, lParam); return TRUE;
        default: return FALSE;
    }
}
