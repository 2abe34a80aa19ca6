// The standard controls. Each is a window class with its own procedure in a
// file of its own; this header is what the dialog manager and the tests know
// of them. A control paints from its own state, asks its parent for colours
// with WM_CTLCOLOR before it paints, draws with the font WM_SETFONT gave it
// (the system font until then), and tells its parent what happened with
// WM_COMMAND: its id in wParam, its handle low and the notification high in
// lParam.
#pragma once

#include "platform/dialogs.h"

namespace platform {

void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

// Each control class keeps a record per window in a table of its own,
// indexed by the window's slot in the window table. A record names the
// window it belongs to, so a handle of any other window (another class, or
// one that has gone and left its slot to a new window) finds no record.
// The record type has an `HWND owner` member.
int ControlSlot(HWND control);  // 1 to kMaxWindows for a live window, else 0

template <typename State>
using ControlStates = State[kMaxWindows + 1];

// The control's record, or null.
template <typename State>
State* StateOf(ControlStates<State>& states, HWND control) {
    int slot = ControlSlot(control);
    return slot != 0 && states[slot].owner == control ? &states[slot] : nullptr;
}

// A fresh record for the control (on WM_NCCREATE), and its end (on
// WM_NCDESTROY).
template <typename State>
State* ClaimState(ControlStates<State>& states, HWND control) {
    int slot = ControlSlot(control);
    if (slot == 0) return nullptr;
    states[slot] = State{};
    states[slot].owner = control;
    return &states[slot];
}

template <typename State>
void ReleaseState(ControlStates<State>& states, HWND control) {
    if (int slot = ControlSlot(control)) states[slot] = State{};
}

DWORD StyleOf(HWND control);

// The signed point a mouse message carries in lParam.
inline POINT PointOf(LPARAM lParam) {
    DWORD value = static_cast<DWORD>(lParam);
    return POINT{static_cast<int16_t>(LOWORD(value)), static_cast<int16_t>(HIWORD(value))};
}

// Tells the parent: WM_COMMAND with the control's id and the notification.
void NotifyParent(HWND control, WORD notification);

// Asks the parent for the control's colours: the brush it answers (or, when
// it answers none, the system window colour with the window-text colour) and the
// colours it left in the DC.
HBRUSH ControlColors(HWND control, HDC dc, WORD kind);

// The font a control draws with: what WM_SETFONT gave it, else the system
// font. Controls keep it with SetControlFont when they get WM_SETFONT.
HFONT ControlFont(HWND control);
void SetControlFont(HWND control, HFONT font);
// WM_GETFONT's answer: what WM_SETFONT gave, 0 for the system font.
LRESULT FontAnswer(HWND control);

}  // namespace platform
