// What the dialog manager keeps of each dialog while it runs, shared by its
// files: creation and the modal loop, keyboard handling, the item calls.
#pragma once

#include "platform/dialogs.h"

namespace platform {

struct DialogState {
    bool used = false;
    DLGPROC procedure = nullptr;
    bool ended = false;
    int result = 0;
    HFONT font{};
    int baseWidth = 1;    // the dialog font's average character width at factor 1
    int baseHeight = 1;   // and its height: dialog units are a quarter and an eighth
    int scaledWidth = 1;  // the same at the scale factor
    int scaledHeight = 1;
    int controlShift = 0;  // pixels the controls move right, in a dialog widened for its caption
    UINT defaultId = 0;    // 0: the template names no default push button
    HWND lastFocus{};
    // WM_INITDIALOG answered TRUE: the dialog manager may pick the first tab
    // stop itself, then and on a later activation. With FALSE the focus is
    // the procedure's alone.
    bool choosesFocus = true;
    // Disabled for the dialog's run, and given back by EndDialog at once.
    HWND owner{};
    bool ownerDisabled = false;
    HWND activeBefore{};  // the active window when the dialog opened
};

// The state of a dialog window, or null for any other window.
DialogState* DialogStateOf(HWND dialog);
// The dialog a window belongs to (itself or the dialog of its control).
HWND DialogOf(HWND window);

// Keyboard focus inside a dialog: selects an edit's text when the keyboard
// brings the focus there, and moves the default push button look along.
void SetDialogFocus(HWND dialog, HWND control, bool selectText);
void UpdateDefaultButton(HWND dialog);

bool IsPushButton(HWND control);
bool CanFocus(HWND control);

// Where the focus goes when the control that holds it is disabled: the next
// tab stop of its dialog, else the dialog itself, so that the dialog's keys
// keep working.
void MoveFocusFromDisabled(HWND disabled);

}  // namespace platform
