// The button control: push buttons (the default one with a heavier frame),
// check boxes of two and three states, radio buttons and group boxes. A
// click released over the button, Space released while it has the focus and
// BM_CLICK all end the same way: an automatic box moves to its next state,
// then the parent hears BN_CLICKED.
#include "platform/gdi/device_context.h"
#include "platform/metrics.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/press_tracker.h"

namespace platform {
namespace {

constexpr int kButtonPart = 1;   // a button has one part: the whole of it
constexpr int kRadioCells = 12;  // the radio circle's picture, scaled to CheckBoxSize()

struct ButtonState {
    HWND owner{};  // the window this record belongs to; a reused slot does not match
    UINT check = BST_UNCHECKED;
    bool highlighted = false;  // drawn pushed in
};

// A record is claimed at WM_NCCREATE and released at WM_NCDESTROY. Painting and mouse handling
// look it up again after a call that may have destroyed the button, and stop when it is gone.
ControlStates<ButtonState> states;

DWORD ButtonType(HWND button) { return StyleOf(button) & BS_TYPEMASK; }

bool IsPushButton(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool IsRadioButton(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsThreeState(DWORD type) { return type == BS_3STATE || type == BS_AUTO3STATE; }
bool IsCheckBox(DWORD type) { return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || IsThreeState(type); }
bool IsKnownType(DWORD type) {
    return IsPushButton(type) || IsCheckBox(type) || IsRadioButton(type) || type == BS_GROUPBOX;
}
// The mouse, Space and BM_CLICK all test this first, so group boxes and unknown types never click.
bool CanBePressed(DWORD type) { return IsKnownType(type) && type != BS_GROUPBOX; }

int PartAtPoint(HWND button, POINT point) {
    RECT client;
    GetClientRect(button, &client);
    return PtInRect(&client, point) ? kButtonPart : 0;
}

// An unchanged value returns before the repaint is asked for. The repaint asks for no erasing,
// since WM_ERASEBKGND does nothing for a button.
void SetHighlight(HWND button, bool highlighted) {
    ButtonState* state = StateOf(states, button);
    if (state == nullptr || state->highlighted == highlighted) return;
    state->highlighted = highlighted;
    InvalidateRect(button, nullptr, FALSE);
}

// Changes the state without telling the parent; BN_CLICKED comes from Click alone, so a program
// that sends BM_SETCHECK does not hear its own change as a click.
void SetCheck(HWND button, UINT check) {
    ButtonState* state = StateOf(states, button);
    if (state == nullptr || state->check == check) return;
    state->check = check;
    InvalidateRect(button, nullptr, FALSE);
}

// The other automatic radio buttons of the button's group (the siblings
// between the WS_GROUP marks around it) are cleared.
void ClearRadioGroup(HWND button) {
    // Walks back to the sibling that carries WS_GROUP, or to the very first one if none does. With
    // A (marked), B, C and D (marked), a click on C goes back to A, clears A and B and stops at D.
    HWND first = button;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (previous == HWND{}) break;
        first = previous;
    }
    for (HWND sibling = first; sibling != HWND{}; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first button normally carries the mark itself, so only a mark on a later sibling
        // ends the group.
        if (sibling != first && (StyleOf(sibling) & WS_GROUP)) break;
        // The siblings can be windows of other classes, whose low style bits mean something else;
        // the record shows that this one is a button before its type is read.
        if (sibling != button && StateOf(states, sibling) != nullptr && ButtonType(sibling) == BS_AUTORADIOBUTTON)
            SetCheck(sibling, BST_UNCHECKED);
    }
}

void AdvanceAutomaticState(HWND button) {
    ButtonState* state = StateOf(states, button);
    if (state == nullptr) return;
    switch (ButtonType(button)) {
        case BS_AUTOCHECKBOX: SetCheck(button, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
        // Goes round unchecked, checked, indeterminate and back to unchecked: 0, 1, 2, 0.
        case BS_AUTO3STATE: SetCheck(button, static_cast<UINT>((state->check + 1) % 3)); break;
        case BS_AUTORADIOBUTTON:
            // A click on a radio button that is already checked leaves it checked.
            SetCheck(button, BST_CHECKED);
            ClearRadioGroup(button);
            break;
        // The types that are not automatic keep their state on a click; it is left to the parent
        // to answer BN_CLICKED with BM_SETCHECK.
        default: break;
    }
}

// The state moves first, so a parent that asks for it while handling BN_CLICKED gets the new one.
// The notification must stay the last step, here and in the callers, because the parent may
// destroy the button in answer to it.
void Click(HWND button) {
    AdvanceAutomaticState(button);
    NotifyParent(button, BN_CLICKED);
}

// Drawing.

RECT Inset(RECT rect, int by) {
    InflateRect(&rect, -by, -by);
    return rect;
}

void FillBox(HDC dc, int left, int top, int right, int bottom, int colorIndex) {
    RECT rect;
    SetRect(&rect, left, top, right, bottom);
    // A system colour's index plus one serves as a brush handle for that colour, so no brush has
    // to be created or deleted; the one added keeps index 0 apart from the null handle.
    FillRect(dc, &rect, HBRUSH{static_cast<uint16_t>(colorIndex + 1)});
}

// The text's own rectangle inside `area`, as DrawText places it.
RECT TextBounds(HDC dc, const char* text, RECT area, UINT format) {
    RECT bounds = area;
    // DT_CALCRECT measures without drawing; only the width and height are taken from the result,
    // and the position is worked out below.
    DrawText(dc, text, -1, &bounds, format | DT_CALCRECT);
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    int left = area.left;
    // In an area from 0 to 100, a text 40 wide starts at (0 + 100 - 40) / 2 = 30. The height is
    // centred in every case, to match the DT_VCENTER that DrawLabel adds.
    if (format & DT_CENTER) left = (area.left + area.right - width) / 2;
    int top = (area.top + area.bottom - height) / 2;
    SetRect(&bounds, left, top, left + width, top + height);
    return bounds;
}

void DrawLabel(HWND button, HDC dc, RECT area, UINT format, bool focused) {
    char text[kMaxWindowText];
    GetWindowText(button, text, sizeof text);
    SelectObject(dc, ControlFont(button));
    // This comes after the painter's call of ControlColors, so grey has the last word on the text
    // colour of a disabled button.
    if (!IsWindowEnabled(button)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    format |= DT_SINGLELINE | DT_VCENTER;
    DrawText(dc, text, -1, &area, format);
    if (!focused || text[0] == '\0') return;
    RECT focus = TextBounds(dc, text, area, format);
    InflateRect(&focus, BorderWidth(), BorderWidth());
    // The focus rectangle stands one border outside the text; clipping it to the area keeps it off
    // the frame or the check box when the label is long.
    IntersectRect(&focus, &focus, &area);
    DrawFocusRect(dc, &focus);
}

// A black outline with its corners cut, one pixel thick, or two for the
// default button; inside it a raised grey face, or a sunken one when pushed.
void PaintPushButton(HWND button, HDC dc, const ButtonState& state, bool isDefault, bool focused) {
    HBRUSH brush = ControlColors(button, dc, CTLCOLOR_BTN);
    // ControlColors asks the parent, which may destroy the button. The state passed in is
    // PaintButton's copy and stays valid, but the calls below need a live window.
    if (StateOf(states, button) == nullptr) return;
    RECT client;
    GetClientRect(button, &client);
    FillRect(dc, &client, brush);
    int right = client.right, bottom = client.bottom;
    int line = BorderWidth();
    // Each bar stops one line short of the corners. For a 60 by 20 button and a line of 1, the top
    // bar covers x 1 to 58 and the left bar y 1 to 18, so the corner pixel keeps the background
    // brush.
    FillBox(dc, line, 0, right - line, line, COLOR_WINDOWFRAME);
    FillBox(dc, line, bottom - line, right - line, bottom, COLOR_WINDOWFRAME);
    FillBox(dc, 0, line, line, bottom - line, COLOR_WINDOWFRAME);
    FillBox(dc, right - line, line, right, bottom - line, COLOR_WINDOWFRAME);
    int frame = isDefault ? 2 * line : line;
    RECT face = Inset(client, frame);
    if (isDefault) {
        RECT inner = Inset(client, line);
        FrameRect(dc, &inner, HBRUSH{COLOR_WINDOWFRAME + 1});
    }
    FillRect(dc, &face, HBRUSH{COLOR_BTNFACE + 1});
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    RECT label = face;
    // A pushed face has a shadow along its top and left only, and the label moves one line right
    // and down with it.
    if (state.highlighted) {
        FillBox(dc, face.left, face.top, face.right, face.top + line, COLOR_BTNSHADOW);
        FillBox(dc, face.left, face.top, face.left + line, face.bottom, COLOR_BTNSHADOW);
        OffsetRect(&label, line, line);
    } else {
        DrawEdge3d(dc, face, GetSysColor(COLOR_BTNHIGHLIGHT), shadow);
        // The light side of this inner edge has the face's own colour and does not show; its dark
        // side doubles the shadow at the bottom and right.
        DrawEdge3d(dc, Inset(face, line), GetSysColor(COLOR_BTNFACE), shadow);
    }
    SetBkMode(dc, TRANSPARENT);
    DrawLabel(button, dc, Inset(label, 2 * line), DT_CENTER, focused);
}

// An X from corner to corner: black when ticked, grey on grey for the
// third state.
void DrawCheckMark(HDC dc, RECT box, UINT check) {
    if (check == BST_UNCHECKED) return;
    COLORREF color = GetSysColor(COLOR_WINDOWFRAME);
    int line = BorderWidth();
    if (check == BST_INDETERMINATE) {
        RECT inside = Inset(box, line);
        FillRect(dc, &inside, HBRUSH{COLOR_BTNFACE + 1});
        color = GetSysColor(COLOR_BTNSHADOW);
    }
    // Squares of the line's width along both diagonals, inside the frame.
    for (int step = line; step <= box.right - box.left - 2 * line; ++step)
        for (int y = 0; y < line; ++y)
            for (int x = 0; x < line; ++x) {
                // Within a 12 pixel box and with a line of 1, step runs from 1 to 10: one stroke
                // goes from (1, 1) to (10, 10), the other from (10, 1) to (1, 10). The frame at 0
                // and 11 stays untouched.
                SetPixel(dc, box.left + step + x, box.top + step + y, color);
                SetPixel(dc, box.right - line - step + x, box.top + step + y, color);
            }
}

void DrawCheckSquare(HDC dc, RECT box, UINT check, bool pushed) {
    FillRect(dc, &box, HBRUSH{COLOR_WINDOW + 1});
    FrameRect(dc, &box, HBRUSH{COLOR_WINDOWFRAME + 1});
    if (pushed) {
        RECT inner = Inset(box, BorderWidth());
        FrameRect(dc, &inner, HBRUSH{COLOR_WINDOWFRAME + 1});
    }
    DrawCheckMark(dc, box, check);
}

// A radio circle: 'X' outline, 'w' white inside, 'c' the dot when checked.
constexpr const char* kRadioPicture[kRadioCells] = {
    "    XXXX    ", "  XXwwwwXX  ", " XwwwwwwwwX ", " XwwwwwwwwX ", "XwwwwccwwwwX", "XwwwccccwwwX",
    "XwwwccccwwwX", "XwwwwccwwwwX", " XwwwwwwwwX ", " XwwwwwwwwX ", "  XXwwwwXX  ", "    XXXX    ",
};

void DrawRadioCircle(HDC dc, RECT box, UINT check, bool pushed) {
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    COLORREF white = GetSysColor(COLOR_WINDOW);
    // Pressing shows as a grey dot only while the button is unchecked; a checked one keeps its
    // black dot.
    COLORREF dot = check == BST_CHECKED ? black : pushed ? GetSysColor(COLOR_BTNFACE) : white;
    int size = box.right - box.left;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Each pixel takes the cell it falls in: at a size of 24, pixels 0 and 1 read cell 0
            // and pixel 23 reads 23 * 12 / 24 = 11. Since x and y stay below size, the index stays
            // below kRadioCells.
            char cell = kRadioPicture[y * kRadioCells / size][x * kRadioCells / size];
            // Blank cells are skipped so that the background already filled in shows around the
            // circle.
            if (cell == ' ') continue;
            SetPixel(dc, box.left + x, box.top + y, cell == 'X' ? black : cell == 'c' ? dot : white);
        }
}

void PaintCheckButton(HWND button, HDC dc, const ButtonState& state, DWORD type, bool focused) {
    HBRUSH brush = ControlColors(button, dc, CTLCOLOR_STATIC);
    if (StateOf(states, button) == nullptr) return;
    RECT client;
    GetClientRect(button, &client);
    FillRect(dc, &client, brush);
    int boxSize = CheckBoxSize();
    // The box is centred in the height: 20 high with a box of 12 puts it from 4 to 16.
    int top = (client.bottom - boxSize) / 2;
    RECT box;
    SetRect(&box, 0, top, boxSize, top + boxSize);
    if (IsRadioButton(type)) DrawRadioCircle(dc, box, state.check, state.highlighted);
    else DrawCheckSquare(dc, box, state.check, state.highlighted);
    RECT label = client;
    // The label's area starts past the box and the gap, at 12 + 4 = 16 for a scale of 1. DrawLabel
    // clips the focus rectangle to this area, so it cannot touch the box.
    label.left = static_cast<int16_t>(boxSize + CheckBoxTextGap());
    DrawLabel(button, dc, label, DT_LEFT, focused);
}

// A frame with the text over its top edge.
void PaintGroupBox(HWND button, HDC dc) {
    ControlColors(button, dc, CTLCOLOR_STATIC);
    if (StateOf(states, button) == nullptr) return;
    RECT client;
    GetClientRect(button, &client);
    // The font must be selected before GetTextMetrics, whose height places the frame.
    SelectObject(dc, ControlFont(button));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    RECT frame = client;
    // Half the text height down, the top edge runs through the middle of the text: a height of 16
    // puts it at 8. The text is drawn after the frame and so lies over the line.
    frame.top = static_cast<int16_t>(metrics.height / 2);
    FrameRect(dc, &frame, HBRUSH{COLOR_WINDOWFRAME + 1});
    char text[kMaxWindowText];
    GetWindowText(button, text, sizeof text);
    if (text[0] == '\0') return;
    if (!IsWindowEnabled(button)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT label = client;
    label.left = static_cast<int16_t>(ScaledPixels(8));
    DrawText(dc, text, -1, &label, DT_LEFT | DT_SINGLELINE);
}

void PaintButton(HWND button) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(button, &paint);
    ButtonState* found = StateOf(states, button);
    if (dc == HDC{} || found == nullptr) {
        // BeginPaint has to be paired with EndPaint even when there is nothing to draw.
        EndPaint(button, &paint);
        return;
    }
    ButtonState state = *found;  // the parent may destroy the button while it is asked for colours
    DWORD type = ButtonType(button);
    bool focused = GetFocus() == button;
    // An unknown type draws nothing, yet BeginPaint has still validated the window, so WM_PAINT
    // does not keep coming back.
    if (IsPushButton(type)) PaintPushButton(button, dc, state, type == BS_DEFPUSHBUTTON, focused);
    else if (IsCheckBox(type) || IsRadioButton(type)) PaintCheckButton(button, dc, state, type, focused);
    else if (type == BS_GROUPBOX) PaintGroupBox(button, dc);
    EndPaint(button, &paint);
}

// Input.

void OnMouse(HWND button, UINT message, LPARAM lParam) {
    if (!CanBePressed(ButtonType(button))) return;
    // The second press of a double click counts as a press of its own, so quick clicks on a check
    // box are not lost.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (GetFocus() != button) SetFocus(button);
        if (StateOf(states, button) == nullptr) return;  // losing the focus elsewhere may have destroyed it
    }
    // The pushed look follows the tracker's answer: on for Began and Entered, off for Left, Ended
    // and Clicked. Only Clicked goes on to act.
    switch (TrackMousePress(button, message, lParam, PartAtPoint)) {
        case PressStep::Began:
        case PressStep::Entered: SetHighlight(button, true); break;
        case PressStep::Left:
        case PressStep::Ended: SetHighlight(button, false); break;
        case PressStep::Clicked:
            // The button is raised before Click, since it may no longer exist afterwards.
            SetHighlight(button, false);
            Click(button);
            break;
        default: break;
    }
}

// Key down only shows the button pushed; the click waits for key up, and then only if
// FinishKeyPress confirms a press. A release after the press was cancelled does nothing.
void OnSpace(HWND button, bool down) {
    if (!CanBePressed(ButtonType(button))) return;
    if (down) {
        if (StartKeyPress(button, kButtonPart)) SetHighlight(button, true);
    } else if (FinishKeyPress(button)) {
        SetHighlight(button, false);
        Click(button);
    }
}

// Ends a press without a click when the button is disabled or loses the focus. The highlight is
// cleared only if there was a press to cancel, so one set through BM_SETSTATE stays.
void EndAnyPress(HWND button) {
    if (CancelPress(button)) SetHighlight(button, false);
}

// Button messages.

LRESULT OnSetCheck(HWND button, WPARAM check) {
    DWORD type = ButtonType(button);
    // A value the type cannot hold is ignored, not clamped: BST_INDETERMINATE leaves a two-state
    // box as it was, and a push button or group box takes no value. Checking a radio button this
    // way does not clear the others in its group.
    bool allowed = IsThreeState(type) ? check <= BST_INDETERMINATE
                                      : (IsCheckBox(type) || IsRadioButton(type)) && check <= BST_CHECKED;
    if (allowed) SetCheck(button, check);
    return 0;
}

LRESULT OnGetState(HWND button) {
    ButtonState* state = StateOf(states, button);
    if (state == nullptr) return 0;
    // The check state is joined by the pushed and focus bits, so a caller that wants the check
    // state alone uses BM_GETCHECK.
    UINT result = state->check;
    if (state->highlighted) result |= BST_PUSHED;
    if (GetFocus() == button) result |= BST_FOCUS;
    return result;
}

// Only push buttons change style, between plain and default; that is how
// the dialog manager moves the default button.
LRESULT OnSetStyle(HWND button, WPARAM style) {
    DWORD current = StyleOf(button);
    // The requested style is compared whole, so one with bits beyond the type is refused. Asking
    // for the current type returns without a repaint.
    if (!IsPushButton(current & BS_TYPEMASK) || !IsPushButton(style) || (current & BS_TYPEMASK) == style) return 0;
    // Only the type bits are replaced; the others, WS_GROUP among them, are carried over.
    SetWindowLong(button, GWL_STYLE, static_cast<LONG>((current & ~BS_TYPEMASK) | style));
    InvalidateRect(button, nullptr, FALSE);
    return 0;
}

LRESULT OnClickMessage(HWND button) {
    // This click does not come through the mouse or keyboard, so the enabled state is tested here.
    // It takes no focus and shows no pushed look.
    if (CanBePressed(ButtonType(button)) && IsWindowEnabled(button)) Click(button);
    return 0;
}

LRESULT DialogCode(HWND button) {
    DWORD type = ButtonType(button);
    if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadioButton(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX) return DLGC_STATIC;
    // Check boxes end here, as do unknown types: plain buttons with no part in the default button
    // or the radio group.
    return DLGC_BUTTON;
}

LRESULT OnButtonMessage(HWND button, UINT message, WPARAM wParam) {
    ButtonState* state = StateOf(states, button);
    // A button message that arrives before WM_NCCREATE or after WM_NCDESTROY finds no record and
    // gets 0.
    if (state == nullptr) return 0;
    switch (message) {
        case BM_GETCHECK: return state->check;
        case BM_SETCHECK: return OnSetCheck(button, wParam);
        case BM_GETSTATE: return OnGetState(button);
        // Changes the look only: no press begins and the parent hears nothing.
        case BM_SETSTATE: SetHighlight(button, wParam != 0); return 0;
        case BM_SETSTYLE: return OnSetStyle(button, wParam);
        case BM_CLICK: return OnClickMessage(button);
        default: return 0;
    }
}

void Repaint(HWND button) { InvalidateRect(button, nullptr, FALSE); }

LRESULT ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // The record has to exist before any message that reads it. Resetting the press both
            // here and at WM_NCDESTROY keeps one from passing to a later window with the same
            // handle.
            ClaimState(states, button);
            ResetPress(button);
            return DefWindowProc(button, message, wParam, lParam);
        case WM_NCDESTROY:
            ReleaseState(states, button);
            ResetPress(button);
            return 0;
        case WM_PAINT: PaintButton(button); return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole button
        case WM_SETTEXT: {
            // DefWindowProc stores the text first, so that the repaint measures and draws the new
            // one.
            LRESULT result = DefWindowProc(button, message, wParam, lParam);
            Repaint(button);
            return result;
        }
        case WM_ENABLE:
            // A button disabled while it is held down drops the press, so the release that follows
            // does not click.
            if (!wParam) EndAnyPress(button);
            Repaint(button);
            return 0;
        case WM_SETFOCUS: Repaint(button); return 0;
        case WM_KILLFOCUS:
            // The press ends before the repaint, which also takes away the focus rectangle.
            EndAnyPress(button);
            Repaint(button);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: OnMouse(button, message, lParam); return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Other keys are answered with 0 and change nothing.
            if (wParam == VK_SPACE) OnSpace(button, message == WM_KEYDOWN);
            return 0;
        case WM_SETFONT:
            SetControlFont(button, HFONT{wParam});
            // The low word of lParam says whether to redraw; a caller that sets the fonts of many
            // controls can pass 0 and repaint them together.
            if (LOWORD(static_cast<DWORD>(lParam)) != 0) Repaint(button);
            return 0;
        case WM_GETFONT: return FontAnswer(button);
        case WM_GETDLGCODE: return DialogCode(button);
        case BM_GETCHECK:
        case BM_SETCHECK:
        case BM_GETSTATE:
        case BM_SETSTATE:
        case BM_SETSTYLE:
        case BM_CLICK: return OnButtonMessage(button, message, wParam);
        default: return DefWindowProc(button, message, wParam, lParam);
    }
}

}  // namespace

// Has to run before the first button is created, since a window finds ButtonProc through this
// class. The fields not set stay zero, so the class brings no background brush and the painting
// above supplies the background.
void RegisterButtonClass() {
    WNDCLASS info{};
    info.procedure = ButtonProc;
    info.cursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    info.className = kButtonClass;
    RegisterClass(&info);
}

}  // namespace platform
