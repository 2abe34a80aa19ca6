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

}  // namespace platform
