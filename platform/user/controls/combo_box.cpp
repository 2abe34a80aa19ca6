// The simple combo box (CBS_SIMPLE): an edit field over a list that is
// always open. It is a parent window of its own edit (id 1001) and list box
// (id 1000) children: the CB_ messages go on to them, what they report comes
// back here and reaches the combo box's parent only as the combo box's own
// CBN_ notifications. Picking an item copies it into the edit field; the
// arrows in the edit field walk the list; typing selects the first item that
// begins with the typed text.
#include <algorithm>
#include <string>

#include "platform/metrics.h"
#include "platform/user/controls/controls.h"

namespace platform {
namespace {

constexpr UINT kListId = 1000;
constexpr UINT kEditId = 1001;
constexpr int kEditPadding = 4;  // pixels the edit field is taller than its font's line, borders included

struct ComboState {
    HWND owner{};
    HWND edit{};
    HWND list{};
    bool quiet = false;    // the combo box is setting the edit text itself: no CBN_EDITCHANGE
    bool focused = false;  // the focus is on one of the children
};

ControlStates<ComboState> states;

int LineHeight(HWND combo) {
    HDC dc = GetDC(combo);
    if (dc == HDC{}) return 0;
    SelectObject(dc, ControlFont(combo));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    ReleaseDC(combo, dc);
    return metrics.height;
}

// The edit field across the top, the list in the rest.
void Layout(HWND combo, const ComboState& state) {
    RECT client{};
    GetClientRect(combo, &client);
    int editHeight = std::min<int>(client.bottom, LineHeight(combo) + ScaledPixels(kEditPadding));
    MoveWindow(state.edit, 0, 0, client.right, editHeight, TRUE);
    MoveWindow(state.list, 0, editHeight, client.right, std::max(0, client.bottom - editHeight), TRUE);
}

LRESULT OnCreate(HWND combo) {
    DWORD style = StyleOf(combo);
    DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    // The list fills the rest of the combo box as laid out: cut to whole
    // rows it would leave a strip that nothing paints.
    DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                      ((style & CBS_SORT) ? LBS_SORT : 0) | (style & WS_VSCROLL);
    HINSTANCE instance{GetWindowWord(combo, GWW_HINSTANCE)};
    HWND edit = CreateWindow(kEditClass, "", editStyle, 0, 0, 0, 0, combo, kEditId, instance, 0);
    HWND list = CreateWindow(kListBoxClass, "", listStyle, 0, 0, 0, 0, combo, kListId, instance, 0);
    ComboState* again = StateOf(states, combo);
    if (again == nullptr || edit == HWND{} || list == HWND{}) return -1;
    again->edit = edit;
    again->list = list;
    Layout(combo, *again);
    return 0;
}

// Sets the edit text without the combo box's parent hearing of an edit change.
void SetEditText(HWND combo, const char* text) {
    ComboState* state = StateOf(states, combo);
    if (state == nullptr) return;
    state->quiet = true;
    SendMessage(state->edit, WM_SETTEXT, 0, MakeFarPointer(text));
    if ((state = StateOf(states, combo)) != nullptr) state->quiet = false;
}

// Copies the list's selected item into the edit field and selects it there.
void CopySelectionToEdit(HWND combo, const ComboState& state) {
    HWND edit = state.edit;
    LRESULT index = SendMessage(state.list, LB_GETCURSEL, 0, 0);
    LRESULT length = index >= 0 ? SendMessage(state.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) : 0;
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    if (index >= 0 && length >= 0)
        SendMessage(state.list, LB_GETTEXT, static_cast<WPARAM>(index), MakeFarPointer(text.data()));
    SetEditText(combo, text.c_str());
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

// The user's typing selects the first item that begins with the text, in any
// case, or none when none does (nor for an empty field); the text stays as
// typed.
void SelectTypedItem(const ComboState& state) {
    LRESULT length = SendMessage(state.edit, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessage(state.edit, WM_GETTEXT, static_cast<WPARAM>(text.size()), MakeFarPointer(text.data()));
    LRESULT index = text[0] != '\0' ? SendMessage(state.list, LB_FINDSTRING, 0xFFFF, MakeFarPointer(text.c_str()))
                                    : LB_ERR;
    SendMessage(state.list, LB_SETCURSEL, index >= 0 ? static_cast<WPARAM>(index) : 0xFFFF, 0);
}

bool FocusInside(HWND combo) {
    HWND focus = GetFocus();
    return focus == combo || IsChild(combo, focus);
}

void LoseFocus(HWND combo, ComboState& state) {
    if (!state.focused || FocusInside(combo)) return;
    state.focused = false;
    NotifyParent(combo, CBN_KILLFOCUS);
}

// The focus passing between the edit field and the list stays inside: the
// parent hears only of its coming from and going to other windows.
void OnEditNotice(HWND combo, ComboState& state, WORD code) {
    switch (code) {
        case EN_UPDATE:
            if (!state.quiet) NotifyParent(combo, CBN_EDITUPDATE);
            return;
        case EN_CHANGE:
            if (state.quiet) return;
            SelectTypedItem(state);
            if (IsWindow(combo)) NotifyParent(combo, CBN_EDITCHANGE);
            return;
        case EN_SETFOCUS:
            if (state.focused) return;
            state.focused = true;
            NotifyParent(combo, CBN_SETFOCUS);
            return;
        case EN_KILLFOCUS: LoseFocus(combo, state); return;
        default: return;
    }
}

void OnListNotice(HWND combo, ComboState& state, WORD code) {
    switch (code) {
        case LBN_SELCHANGE:
            CopySelectionToEdit(combo, state);
            if (IsWindow(combo)) NotifyParent(combo, CBN_SELCHANGE);
            return;
        case LBN_DBLCLK: NotifyParent(combo, CBN_DBLCLK); return;
        // The keys stay with the edit field; a click on the list only picks.
        case LBN_SETFOCUS: SetFocus(state.edit); return;
        case LBN_KILLFOCUS: LoseFocus(combo, state); return;
        default: return;
    }
}

LRESULT OnCommand(HWND combo, ComboState& state, WPARAM wParam, LPARAM lParam) {
    HWND from{LOWORD(static_cast<DWORD>(lParam))};
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    if (wParam == kEditId && from == state.edit) OnEditNotice(combo, state, code);
    else if (wParam == kListId && from == state.list) OnListNotice(combo, state, code);
    return 0;
}

// The list's replies are the combo box's: LB_ERR is CB_ERR.
LRESULT ToList(const ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(state.list)) return CB_ERR;
    return SendMessage(state.list, message, wParam, lParam);
}

LRESULT SetCurrentSelection(HWND combo, const ComboState& state, WPARAM wParam) {
    LRESULT result = ToList(state, LB_SETCURSEL, wParam, 0);
    bool cleared = wParam == 0xFFFF;
    if (result != CB_ERR || cleared) {
        if (cleared) SetEditText(combo, "");
        else if (ComboState* again = StateOf(states, combo)) CopySelectionToEdit(combo, *again);
    }
    return result;
}

LRESULT ResetContent(HWND combo, const ComboState& state) {
    ToList(state, LB_RESETCONTENT, 0, 0);
    SetEditText(combo, "");
    return CB_OKAY;
}

LRESULT OnSetFont(HWND combo, const ComboState& state, WPARAM wParam, LPARAM lParam) {
    SetControlFont(combo, HFONT{wParam});
    SendMessage(state.edit, WM_SETFONT, wParam, lParam);
    SendMessage(state.list, WM_SETFONT, wParam, lParam);
    if (ComboState* again = StateOf(states, combo)) Layout(combo, *again);
    return 0;
}

// The arrows and paging keys of the edit field walk the list.
void OnKey(const ComboState& state, WPARAM key, LPARAM lParam) {
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)
        SendMessage(state.list, WM_KEYDOWN, key, lParam);
}

void OnSetFocus(const ComboState& state) {
    SetFocus(state.edit);
    SendMessage(state.edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

void OnEnable(const ComboState& state, WPARAM enabled) {
    EnableWindow(state.edit, enabled != 0 ? TRUE : FALSE);
    EnableWindow(state.list, enabled != 0 ? TRUE : FALSE);
}

LRESULT ComboMessage(HWND combo, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case CB_LIMITTEXT: SendMessage(state.edit, EM_LIMITTEXT, wParam, 0); return TRUE;
        case CB_GETEDITSEL: return SendMessage(state.edit, EM_GETSEL, 0, 0);
        case CB_SETEDITSEL: return SendMessage(state.edit, EM_SETSEL, 0, lParam);
        case CB_ADDSTRING: return ToList(state, LB_ADDSTRING, 0, lParam);
        case CB_INSERTSTRING: return ToList(state, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING: return ToList(state, LB_DELETESTRING, wParam, 0);
        case CB_GETCOUNT: return ToList(state, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL: return ToList(state, LB_GETCURSEL, 0, 0);
        case CB_SETCURSEL: return SetCurrentSelection(combo, state, wParam);
        case CB_GETLBTEXT: return ToList(state, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN: return ToList(state, LB_GETTEXTLEN, wParam, 0);
        case CB_FINDSTRING: return ToList(state, LB_FINDSTRING, wParam, lParam);
        case CB_RESETCONTENT: return ResetContent(combo, state);
        default: return DefWindowProc(combo, message, wParam, lParam);
    }
}

LRESULT ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        ClaimState(states, combo);
        return DefWindowProc(combo, message, wParam, lParam);
    }
    ComboState* state = StateOf(states, combo);
    if (state == nullptr) return DefWindowProc(combo, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: return OnCreate(combo);
        case WM_NCDESTROY: ReleaseState(states, combo); return 0;
        case WM_SIZE: Layout(combo, *state); return 0;
        case WM_ERASEBKGND: return 1;  // the children cover the whole combo box
        case WM_COMMAND: return OnCommand(combo, *state, wParam, lParam);
        case WM_CTLCOLOR: return SendMessage(GetParent(combo), WM_CTLCOLOR, wParam, lParam);
        case WM_SETTEXT: SetEditText(combo, FarPointerTo<const char>(lParam)); return TRUE;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: return SendMessage(state->edit, message, wParam, lParam);
        case WM_SETFONT: return OnSetFont(combo, *state, wParam, lParam);
        case WM_GETFONT: return FontAnswer(combo);
        case WM_SETFOCUS: OnSetFocus(*state); return 0;
        case WM_ENABLE: OnEnable(*state, wParam); return 0;
        case WM_KEYDOWN: OnKey(*state, wParam, lParam); return 0;
        case WM_CHAR: return SendMessage(state->edit, WM_CHAR, wParam, lParam);  // typing is the edit field's
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default: return ComboMessage(combo, *state, message, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBoxClass() {
    WNDCLASS info{};
    info.procedure = ComboBoxProc;
    info.cursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    info.className = kComboBoxClass;
    RegisterClass(&info);
}

}  // namespace platform
