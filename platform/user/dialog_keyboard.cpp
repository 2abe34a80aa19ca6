// The dialog manager's keyboard: Tab and Shift+Tab through the tab stops,
// arrows within a group, Enter for the default push button (or the focused
// one), Escape for Cancel, and mnemonics, each asked of the focused control
// first through WM_GETDLGCODE so that a control that wants a key keeps it.
#include <cctype>
#include <cstring>

#include "platform/user/controls/controls.h"
#include "platform/user/dialog_state.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

bool IsClass(HWND window, const char* name) {
    char className[32];
    GetClassName(window, className, sizeof className);
    return std::strcmp(className, name) == 0;
}

// The dialog's own control that holds a window: the focus may sit in a
// control's child (the edit of a combo box).
HWND ControlHolding(HWND dialog, HWND window) {
    while (IsWindow(window) && GetParent(window) != dialog && IsChild(dialog, window)) window = GetParent(window);
    return window;
}

HWND Next(HWND dialog, HWND control, bool previous) {
    HWND next = GetWindow(control, previous ? GW_HWNDPREV : GW_HWNDNEXT);
    if (IsWindow(next)) return next;
    return previous ? GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDLAST) : GetWindow(dialog, GW_CHILD);
}

LRESULT DialogCode(HWND control, const MSG* message) {
    return SendMessage(control, WM_GETDLGCODE, message != nullptr ? message->wParam : 0, 0);
}

// A disabled control that still holds the focus wants no key: the dialog
// manager handles them all.
LRESULT KeysWanted(HWND focus, const MSG* message) { return IsWindowEnabled(focus) ? DialogCode(focus, message) : 0; }

// The dialog's own answer to a button press: WM_COMMAND with the button's id,
// as a click on it would send.
void Command(HWND dialog, UINT id) {
    HWND button = GetDlgItem(dialog, static_cast<int>(id));
    if (IsWindow(button) && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(HandleValue(button), BN_CLICKED));
}

UINT DefaultId(HWND dialog) {
    LRESULT answer = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(static_cast<DWORD>(answer)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(answer)) : IDOK;
}

void PressEnter(HWND dialog, HWND focus) {
    if (IsPushButton(focus) && IsWindowEnabled(focus)) Command(dialog, GetWindowWord(focus, GWW_ID));
    else Command(dialog, DefaultId(dialog));
}

// The character after the single '&' of a control's text, folded to lower case.
int MnemonicOf(HWND control) {
    char text[kMaxWindowText];
    GetWindowText(control, text, sizeof text);
    for (const char* at = std::strchr(text, '&'); at != nullptr && at[1] != '\0'; at = std::strchr(at + 2, '&')) {
        if (at[1] != '&') return std::tolower(static_cast<unsigned char>(at[1]));
    }
    return 0;
}

bool IsStatic(HWND control) { return IsClass(control, kStaticClass); }

// The control a static label stands for: the next one that can take the focus.
HWND AfterLabel(HWND dialog, HWND label) {
    for (HWND next = Next(dialog, label, false); IsWindow(next) && next != label; next = Next(dialog, next, false))
        if (!IsStatic(next) && CanFocus(next)) return next;
    return HWND{};
}

void ActivateControl(HWND dialog, HWND control) {
    if (IsStatic(control)) control = AfterLabel(dialog, control);
    if (!IsWindow(control)) return;
    LRESULT code = DialogCode(control, nullptr);
    if (code & DLGC_BUTTON) {
        if (!IsPushButton(control)) SetDialogFocus(dialog, control, false);
        SendMessage(control, BM_CLICK, 0, 0);
        return;
    }
    SetDialogFocus(dialog, control, true);
}

bool HandleMnemonic(HWND dialog, HWND focus, WPARAM character) {
    if (character >= 0x80) return false;
    int wanted = std::tolower(static_cast<int>(character));
    if (wanted == 0) return false;
    HWND start = IsChild(dialog, focus) ? ControlHolding(dialog, focus)
                                        : GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDLAST);
    if (!IsWindow(start)) return false;
    for (HWND control = Next(dialog, start, false);; control = Next(dialog, control, false)) {
        if (CanFocus(control) || IsStatic(control)) {
            if (MnemonicOf(control) == wanted) {
                ActivateControl(dialog, control);
                return true;
            }
        }
        if (control == start) return false;
    }
}

bool HandleKeyDown(HWND dialog, HWND focus, const MSG* message) {
    LRESULT code = KeysWanted(focus, message);
    if (code & DLGC_WANTALLKEYS) return false;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (message->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) return false;
            // Shift+Tab from the dialog itself goes round to the last tab stop.
            HWND from = shift && !IsChild(dialog, focus) ? GetNextDlgTabItem(dialog, HWND{}, FALSE) : focus;
            SetDialogFocus(dialog, IsWindow(from) ? GetNextDlgTabItem(dialog, from, shift) : HWND{}, true);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) return false;
            SetDialogFocus(dialog,
                           GetNextDlgGroupItem(dialog, focus, message->wParam == VK_LEFT || message->wParam == VK_UP),
                           false);
            return true;
        case VK_RETURN: PressEnter(dialog, focus); return true;
        case VK_ESCAPE: Command(dialog, IDCANCEL); return true;
        default: return false;
    }
}

// With the focus nowhere, keys come as system keys to the active dialog: a
// Tab without Alt still moves to the first tab stop (Shift+Tab to the last).
bool TabFromNowhere(HWND dialog, const MSG* message) {
    constexpr LPARAM kAltDown = 1 << 29;
    if (message->wParam != VK_TAB || (message->lParam & kAltDown) || IsWindow(GetFocus())) return false;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND first = GetNextDlgTabItem(dialog, HWND{}, FALSE);
    SetDialogFocus(dialog, shift && IsWindow(first) ? GetNextDlgTabItem(dialog, first, TRUE) : first, true);
    return true;
}

}  // namespace

bool CanFocus(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

void MoveFocusFromDisabled(HWND disabled) {
    HWND dialog = DialogOf(disabled);
    if (dialog == HWND{} || dialog == disabled) {
        SetFocus(HWND{});
        return;
    }
    HWND control = ControlHolding(dialog, disabled);
    HWND next = GetNextDlgTabItem(dialog, control, FALSE);
    if (next != control && CanFocus(next)) SetDialogFocus(dialog, next, true);
    else SetFocus(dialog);
}

bool IsPushButton(HWND control) {
    return (DialogCode(control, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void SetDialogFocus(HWND dialog, HWND control, bool selectText) {
    if (!IsWindow(control) || !IsChild(dialog, control)) return;
    SetFocus(control);
    if (selectText && (DialogCode(control, nullptr) & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    UpdateDefaultButton(dialog);
}

// A focused push button shows itself as the default while it has the
// focus; otherwise the dialog's default button does.
void UpdateDefaultButton(HWND dialog) {
    DialogState* state = DialogStateOf(dialog);
    if (state == nullptr) return;
    HWND focus = GetFocus();
    if (IsChild(dialog, focus)) state->lastFocus = focus;
    HWND shown{};
    if (IsChild(dialog, focus) && IsPushButton(focus)) shown = focus;
    else if (state->defaultId != 0) shown = GetDlgItem(dialog, static_cast<int>(state->defaultId));
    for (HWND child = GetWindow(dialog, GW_CHILD); IsWindow(child); child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsPushButton(child)) continue;
        bool isDefault = (DialogCode(child, nullptr) & DLGC_DEFPUSHBUTTON) != 0;
        if (isDefault != (child == shown))
            SendMessage(child, BM_SETSTYLE, child == shown ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

}  // namespace platform

using namespace platform;

// From no control (none, or the dialog itself) the next tab stop is the
// first one and the one before is none; from a control the walk wraps.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    control = ControlHolding(dialog, control);
    if (!IsChild(dialog, control)) {
        if (previous) return HWND{};
        for (HWND child = GetWindow(dialog, GW_CHILD); IsWindow(child); child = GetWindow(child, GW_HWNDNEXT))
            if ((StyleOf(child) & WS_TABSTOP) && CanFocus(child)) return child;
        return HWND{};
    }
    for (HWND next = Next(dialog, control, previous != FALSE); IsWindow(next);
         next = Next(dialog, next, previous != FALSE)) {
        if ((StyleOf(next) & WS_TABSTOP) && CanFocus(next)) return next;
        if (next == control) break;
    }
    return control;
}

// From no control (none, or the dialog itself): the first visible, enabled
// control of the dialog.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    control = ControlHolding(dialog, control);
    if (!IsChild(dialog, control)) {
        if (!IsWindow(dialog)) return HWND{};
        for (HWND child = GetWindow(dialog, GW_CHILD); IsWindow(child); child = GetWindow(child, GW_HWNDNEXT))
            if (CanFocus(child)) return child;
        return HWND{};
    }
    // The group runs from a control with WS_GROUP up to the next one.
    HWND first = control;
    while (!(StyleOf(first) & WS_GROUP) && IsWindow(GetWindow(first, GW_HWNDPREV)))
        first = GetWindow(first, GW_HWNDPREV);
    HWND last = first;
    for (HWND next = GetWindow(first, GW_HWNDNEXT); IsWindow(next) && !(StyleOf(next) & WS_GROUP);
         next = GetWindow(next, GW_HWNDNEXT))
        last = next;
    HWND candidate = control;
    do {
        if (previous) candidate = candidate == first ? last : GetWindow(candidate, GW_HWNDPREV);
        else candidate = candidate == last ? first : GetWindow(candidate, GW_HWNDNEXT);
        if (CanFocus(candidate) && !IsStatic(candidate)) return candidate;
    } while (candidate != control);
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* message) {
    if (message == nullptr || !IsWindow(dialog)) return FALSE;
    if (message->window != dialog && !IsChild(dialog, message->window)) return FALSE;
    // Keys meant for a disabled control that holds the focus come to the
    // dialog itself; they are still the focused control's keys.
    HWND focus = message->window;
    if (focus == dialog && IsChild(dialog, GetFocus())) focus = GetFocus();
    switch (message->message) {
        case WM_KEYDOWN: return HandleKeyDown(dialog, focus, message) ? TRUE : FALSE;
        case WM_SYSKEYDOWN: return TabFromNowhere(dialog, message) ? TRUE : FALSE;
        case WM_SYSCHAR: return HandleMnemonic(dialog, focus, message->wParam) ? TRUE : FALSE;
        case WM_CHAR:
            if (KeysWanted(focus, message) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return FALSE;
            return HandleMnemonic(dialog, focus, message->wParam) ? TRUE : FALSE;
        default: return FALSE;
    }
}
