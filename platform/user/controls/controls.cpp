// What every control shares: registration of the classes, the records of
// their state, notifications, colours and fonts.
#include "platform/user/controls/controls.h"

#include "platform/user/window_table.h"

namespace platform {

void RegisterControlClasses() {
    static bool registered = false;
    if (registered) return;
    // From here on a repeated call returns at once, so no class is registered twice.
    registered = true;
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
}

int ControlSlot(HWND control) { return SlotOf(control); }

DWORD StyleOf(HWND control) { return static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)); }

void NotifyParent(HWND control, WORD notification) {
    HWND parent = GetParent(control);
    if (parent == HWND{}) return;
    // The send is synchronous: the parent's handler has run by the time this returns and may have
    // destroyed the control, so a caller with more to do must check the handle or look its record
    // up again.
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetWindowWord(control, GWW_ID)),
                MAKELPARAM(HandleValue(control), notification));
}

HBRUSH ControlColors(HWND control, HDC dc, WORD kind) {
    // The defaults go in before the parent is asked, so colours it sets in the DC stand.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HWND parent = GetParent(control);
    LRESULT answer = parent != HWND{}
                         ? SendMessage(parent, WM_CTLCOLOR, HandleValue(dc), MAKELPARAM(HandleValue(control), kind))
                         : 0;
    HBRUSH brush{static_cast<uint16_t>(answer)};
    // A system colour serves as a brush as its index plus one, which keeps index 0 apart from the
    // null handle.
    return brush != HBRUSH{} ? brush : HBRUSH{COLOR_WINDOW + 1};
}

HFONT ControlFont(HWND control) {
    Window* window = Lookup(control);
    if (window != nullptr && window->font != HFONT{}) return window->font;
    return GetStockFont(SYSTEM_FONT);
}

void SetControlFont(HWND control, HFONT font) {
    // Nothing is laid out or redrawn here; that is left to the calling control.
    if (Window* window = Lookup(control)) window->font = font;
}

LRESULT FontAnswer(HWND control) {
    Window* window = Lookup(control);
    return window != nullptr ? HandleValue(window->font) : 0;
}

}  // namespace platform
