// The dialog manager: a dialog made from its template (dialog units of the
// template's font turned into pixels, the controls created in template
// order), run modally with its owner disabled, in a loop of its own that
// pumps the one queue, so every other window keeps its timers and paints.
#include <algorithm>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/metrics.h"
#include "platform/resources.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog_state.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

constexpr const char* kDialogClass = "PlatformDialog";

// Each running dialog's state lives in its DialogBoxParam call, so a dialog
// destroyed from inside (its owner went) leaves the loop a valid record.
DialogState* states[kMaxWindows + 1];

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterDialogClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASS dialogClass{};
    dialogClass.procedure = DialogWindowProc;
    dialogClass.className = kDialogClass;
    dialogClass.cursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    registered = RegisterClass(&dialogClass) != FALSE;
}

bool MeasureBaseUnits(HDC dc, int* width, int* height) {
    TEXTMETRIC metrics{};
    if (!GetTextMetrics(dc, &metrics)) return false;
    *width = metrics.averageCharWidth > 0 ? metrics.averageCharWidth : 1;
    *height = metrics.height > 0 ? metrics.height : 1;
    return true;
}

// A template position is its pixels at factor 1, scaled, so that a dialog
// grows with the factor exactly (hinting rounds a font's average width and
// height differently at each size, and a list box of whole rows that fits
// them at 1 must fit them at 2); or, where the font at the factor has grown
// more than that, the pixels of its own units, so that no text is cut.
void MeasureFont(DialogState& state) {
    HDC dc = AcquireDc(DcTarget{});
    if (dc == HDC{}) return;
    SelectObject(dc, state.font);
    MeasureBaseUnits(dc, &state.scaledWidth, &state.scaledHeight);
    double factor = ScaleFactor();
    SetScaleFactor(1);
    MeasureBaseUnits(dc, &state.baseWidth, &state.baseHeight);
    SetScaleFactor(factor);
    ReleaseDcHandle(dc);
}

int UnitsToX(const DialogState& state, int units) {
    return std::max(ScaledPixels((units * state.baseWidth + 2) / 4), (units * state.scaledWidth + 2) / 4);
}
int UnitsToY(const DialogState& state, int units) {
    return std::max(ScaledPixels((units * state.baseHeight + 4) / 8), (units * state.scaledHeight + 4) / 8);
}

// Template coordinates count from the owner's client area; the dialog is
// kept within the work area (off the desktop's panels).
POINT PlaceOnScreen(HWND owner, int x, int y, int width, int height) {
    POINT origin{0, 0};
    if (IsWindow(owner)) ClientToScreen(owner, &origin);
    int left = origin.x + x;
    int top = origin.y + y;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    return POINT{static_cast<int16_t>(left), static_cast<int16_t>(top)};
}

HWND CreateDialogWindow(const DialogTemplate& dialogTemplate, HWND owner, HINSTANCE instance, DialogState& state) {
    int clientWidth = UnitsToX(state, dialogTemplate.width);
    int clientHeight = UnitsToY(state, dialogTemplate.height);
    DWORD style = (dialogTemplate.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    DWORD extendedStyle = (dialogTemplate.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    HWND dialog = CreateWindowEx(extendedStyle, kDialogClass, dialogTemplate.caption, style, 0, 0, clientWidth,
                                 clientHeight, owner, 0, instance, 0);
    Window* window = Lookup(dialog);
    if (window == nullptr) return HWND{};
    states[SlotOf(dialog)] = &state;
    window->font = state.font;
    // Too narrow for its caption: wider, with the controls in the middle;
    // counted in dialog units, so that the layout scales as a whole.
    constexpr int kMany = 400;  // units enough to measure one unit's width to a fraction of a pixel
    int manyWide = UnitsToX(state, kMany);
    int fitUnits = (CaptionFitWidth(dialog) * kMany + manyWide - 1) / manyWide;
    if (fitUnits > dialogTemplate.width) {
        state.controlShift = UnitsToX(state, (fitUnits - dialogTemplate.width) / 2);
        clientWidth = UnitsToX(state, fitUnits);
    }
    RECT client = ClientRectInWindow(*window);
    int width = clientWidth + (window->rect.right - window->rect.left) - (client.right - client.left);
    int height = clientHeight + (window->rect.bottom - window->rect.top) - (client.bottom - client.top);
    POINT at = PlaceOnScreen(owner, UnitsToX(state, dialogTemplate.x), UnitsToY(state, dialogTemplate.y), width,
                             height);
    MoveWindow(dialog, at.x, at.y, width, height, FALSE);
    return dialog;
}

bool CreateControls(HWND dialog, const DialogTemplate& dialogTemplate, HINSTANCE instance, DialogState& state) {
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        const ControlTemplate& control = dialogTemplate.controls[i];
        HWND created = CreateWindowEx(0, control.className, control.text, WS_CHILD | WS_VISIBLE | control.style,
                                      UnitsToX(state, control.x) + state.controlShift, UnitsToY(state, control.y),
                                      UnitsToX(state, control.width), UnitsToY(state, control.height), dialog,
                                      control.id, instance, 0);
        if (created == HWND{}) return false;
        SendMessage(created, WM_SETFONT, HandleValue(state.font), FALSE);
        if (std::strcmp(control.className, kButtonClass) == 0 && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            state.defaultId = control.id;
    }
    return true;
}

// The dialog itself is still hidden while it is made: the controls' own
// styles say whether they can take the focus.
HWND FirstTabStop(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); IsWindow(child); child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(GetWindowLong(child, GWL_STYLE));
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && IsWindowEnabled(child)) return child;
    }
    return HWND{};
}

// The first tab stop is chosen once the procedure has answered, so that a
// control it disabled or hid is passed over.
void InitializeDialog(HWND dialog, DialogState& state, LPARAM value) {
    BOOL focusFirst = state.procedure(dialog, WM_INITDIALOG, HandleValue(FirstTabStop(dialog)), value);
    if (!IsWindow(dialog)) return;
    state.choosesFocus = focusFirst != FALSE;
    HWND first = FirstTabStop(dialog);
    if (state.choosesFocus && IsWindow(first)) SetDialogFocus(dialog, first, true);
    HWND focus = GetFocus();
    if (IsChild(dialog, focus)) state.lastFocus = focus;
}

void RunModalLoop(HWND dialog, DialogState& state) {
    while (!state.ended && IsWindow(dialog)) {
        MSG message;
        if (!GetMessage(&message, HWND{}, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        if (IsWindow(dialog)) UpdateDefaultButton(dialog);
    }
}

HBRUSH DialogBackground(HWND dialog, HDC dc) {
    DialogState* state = DialogStateOf(dialog);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    if (state != nullptr && state->procedure != nullptr) {
        BOOL answer = state->procedure(dialog, WM_CTLCOLOR, HandleValue(dc),
                                       MAKELPARAM(HandleValue(dialog), CTLCOLOR_DLG));
        if (answer != 0) return HBRUSH{static_cast<uint16_t>(answer)};
    }
    return HBRUSH{COLOR_WINDOW + 1};
}

LRESULT EraseDialog(HWND dialog, WPARAM wParam) {
    HDC dc{wParam};
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, DialogBackground(dialog, dc));
    return 1;
}

// The control that gets the focus back when the dialog is activated: the one
// that had it, or the tab stop after it when it can no longer take it; the
// first tab stop only where the dialog manager chooses the focus.
HWND FocusOnActivation(HWND dialog, const DialogState& state) {
    HWND last = state.lastFocus;
    if (IsChild(dialog, last)) {
        if (CanFocus(last)) return last;
        HWND next = GetNextDlgTabItem(dialog, last, FALSE);
        if (IsChild(dialog, next) && CanFocus(next)) return next;
    }
    return state.choosesFocus ? FirstTabStop(dialog) : HWND{};
}

// Without a control to take it the focus stays on the dialog itself, where
// Enter, Escape and the mnemonics still reach the dialog manager.
void RestoreFocus(HWND dialog, WPARAM activation) {
    DialogState* state = DialogStateOf(dialog);
    if (state == nullptr) return;
    if (activation == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (IsChild(dialog, focus)) state->lastFocus = focus;
        return;
    }
    HWND control = FocusOnActivation(dialog, *state);
    if (control == state->lastFocus && IsWindow(control)) SetFocus(control);
    else if (IsWindow(control)) SetDialogFocus(dialog, control, true);
    else SetFocus(dialog);
}

// What the dialog procedure leaves to the dialog manager.
LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = DialogStateOf(dialog);
    switch (message) {
        case WM_CLOSE:
            PostMessage(dialog, WM_COMMAND, IDCANCEL,
                        MAKELPARAM(HandleValue(GetDlgItem(dialog, IDCANCEL)), BN_CLICKED));
            return 0;
        case WM_ERASEBKGND: return EraseDialog(dialog, wParam);
        case WM_ACTIVATE: RestoreFocus(dialog, wParam); return 0;
        case WM_SETFOCUS: RestoreFocus(dialog, WA_ACTIVE); return 0;
        case DM_GETDEFID:
            if (state == nullptr || state->defaultId == 0) return 0;
            return MAKELONG(static_cast<WORD>(state->defaultId), static_cast<WORD>(DC_HASDEFID));
        case DM_SETDEFID:
            if (state != nullptr) state->defaultId = wParam;
            UpdateDefaultButton(dialog);
            return TRUE;
        case WM_GETFONT: return state != nullptr ? HandleValue(state->font) : 0;
        case WM_NCDESTROY: states[SlotOf(dialog)] = nullptr; return 0;
        default: return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// An ended dialog hears no more commands: not the notices of its controls
// losing the focus as it goes, nor anything still queued for it.
bool ReachesProcedure(const DialogState* state, UINT message) {
    if (state == nullptr || state->procedure == nullptr) return false;
    if (message == WM_INITDIALOG || message == WM_NCDESTROY) return false;
    return !(state->ended && message == WM_COMMAND);
}

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = DialogStateOf(dialog);
    if (ReachesProcedure(state, message)) {
        BOOL handled = state->procedure(dialog, message, wParam, lParam);
        if (message == WM_CTLCOLOR && handled != 0) return static_cast<uint16_t>(handled);
        if (handled && message != WM_ACTIVATE && message != WM_NCDESTROY) return handled;
        if (!IsWindow(dialog)) return 0;
    }
    return DefaultDialogMessage(dialog, message, wParam, lParam);
}

// Where activation goes when the dialog leaves: to its owner, unless the
// owner is kept from input by another dialog (a message box over a dialog,
// owned by that dialog's disabled owner); then back to the window that was
// active when this one opened.
HWND NextActive(HWND dialog, const DialogState& state) {
    HWND owner = TopLevelOf(state.owner);
    if (IsWindow(owner) && IsWindowEnabled(owner)) return owner;
    HWND before = state.activeBefore;
    if (before != dialog && IsWindowVisible(before) && IsWindowEnabled(before)) return before;
    return owner;
}

// The owner gets its input back as soon as the dialog ends, and the dialog
// leaves the screen: it may end while a nested loop (a message box) runs,
// long before its own loop looks again.
void ReleaseOwner(HWND dialog, DialogState& state) {
    bool wasActive = GetActiveWindow() == dialog;
    HWND focus = GetFocus();
    if (focus == dialog || IsChild(dialog, focus)) SetFocus(HWND{});
    if (state.ownerDisabled && IsWindow(state.owner)) EnableWindow(state.owner, TRUE);
    state.ownerDisabled = false;
    ShowWindow(dialog, SW_HIDE);
    HWND next = NextActive(dialog, state);
    if (wasActive && IsWindow(next) && IsWindowEnabled(next)) SetActiveWindow(next);
}

void FinishDialog(HWND dialog, DialogState& state) {
    if (state.ownerDisabled && IsWindow(state.owner)) EnableWindow(state.owner, TRUE);
    state.ownerDisabled = false;
    if (IsWindow(dialog)) DestroyWindow(dialog);
    HWND next = NextActive(dialog, state);
    if (IsWindow(next)) SetActiveWindow(next);
    if (state.font != HFONT{}) DeleteObject(state.font);
}

}  // namespace

DialogState* DialogStateOf(HWND dialog) {
    int slot = SlotOf(dialog);
    return slot != 0 ? states[slot] : nullptr;
}

HWND DialogOf(HWND window) {
    for (HWND current = window; IsWindow(current); current = GetParent(current)) {
        if (DialogStateOf(current) != nullptr) return current;
        if ((GetWindowLong(current, GWL_STYLE) & WS_CHILD) == 0) break;
    }
    return HWND{};
}

}  // namespace platform

using namespace platform;

int platform::DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                     DLGPROC procedure, LPARAM value) {
    if (dialogTemplate == nullptr || procedure == nullptr) return -1;
    RegisterControlClasses();
    RegisterDialogClass();
    DialogState state;
    state.used = true;
    state.procedure = procedure;
    state.font = CreateFontForFace(dialogTemplate->faceName, dialogTemplate->pointSize, false);
    MeasureFont(state);
    HWND dialog = CreateDialogWindow(*dialogTemplate, owner, instance, state);
    if (dialog == HWND{} || !CreateControls(dialog, *dialogTemplate, instance, state)) {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        if (state.font != HFONT{}) DeleteObject(state.font);
        return -1;
    }
    state.owner = owner;
    state.activeBefore = GetActiveWindow();
    state.ownerDisabled = IsWindow(owner) && IsWindowEnabled(owner);
    if (state.ownerDisabled) EnableWindow(owner, FALSE);
    InitializeDialog(dialog, state, value);
    if (IsWindow(dialog) && !state.ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        RunModalLoop(dialog, state);
    }
    FinishDialog(dialog, state);
    // -1 says the dialog could not be made; one destroyed by its own
    // procedure, or by the end of the program, without EndDialog gives 0.
    return state.ended ? state.result : 0;
}

int DialogBoxParam(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM value) {
    return DialogBoxIndirectParam(instance, FindDialogTemplate(id), owner, procedure, value);
}

int DialogBox(HINSTANCE instance, int id, HWND owner, DLGPROC procedure) {
    return DialogBoxParam(instance, id, owner, procedure, 0);
}

BOOL EndDialog(HWND dialog, int result) {
    DialogState* state = DialogStateOf(dialog);
    if (state == nullptr) return FALSE;
    state->ended = true;
    state->result = result;
    ReleaseOwner(dialog, *state);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogState* state = DialogStateOf(dialog);
    if (state == nullptr || rect == nullptr) return FALSE;
    rect->left = static_cast<int16_t>(UnitsToX(*state, rect->left));
    rect->right = static_cast<int16_t>(UnitsToX(*state, rect->right));
    rect->top = static_cast<int16_t>(UnitsToY(*state, rect->top));
    rect->bottom = static_cast<int16_t>(UnitsToY(*state, rect->bottom));
    return TRUE;
}
