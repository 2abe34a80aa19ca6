// The list box: a column of UTF-8 items with at most one selected, a row
// per item in the font's line height, kept in order of insertion or, with
// LBS_SORT, in case-insensitive text order. With WS_VSCROLL a scroll bar
// control, a child of the list, stands along the right edge of its client
// area whenever the items do not all fit, and tells the list what the user
// asks of it. Unless LBS_NOINTEGRALHEIGHT, the height is cut down to whole
// rows, so no row shows in part. The user picks with the mouse, the arrows
// and paging keys, a typed first letter and the wheel; the parent hears of
// the user's picks (LBS_NOTIFY) but not of its own LB_SETCURSEL.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/metrics.h"
#include "platform/user/controls/controls.h"

namespace platform {
namespace {

constexpr UINT kBarId = 1;
constexpr int kWheelStep = 120;  // one notch of the wheel
constexpr int kRowsPerWheelStep = 3;

struct ListState {
    HWND owner{};
    std::vector<std::string> items;
    int selected = -1;
    int focusItem = 0;  // the row the dotted focus rectangle marks
    int top = 0;
    int wheelRemainder = 0;
    bool focused = false;
    bool tracking = false;  // a press on the rows, followed until release
    HWND bar{};             // the scroll bar child, with WS_VSCROLL
    int givenHeight = 0;    // the window height asked for, before cutting to whole rows
    bool fitting = false;   // the list is changing its own height
};

ControlStates<ListState> states;

int Count(const ListState& state) { return static_cast<int>(state.items.size()); }

bool IsIndex(const ListState& state, int index) { return index >= 0 && index < Count(state); }

// A 16-bit index argument: 0xFFFF is -1.
int IndexArgument(WPARAM wParam) { return wParam == 0xFFFF ? -1 : static_cast<int>(wParam); }

int16_t Short(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{Short(left), Short(top), Short(right), Short(bottom)};
}

// Text order ----------------------------------------------------------------

int CompareFolded(const std::string& first, const std::string& second) {
    size_t common = std::min(first.size(), second.size());
    for (size_t i = 0; i < common; ++i) {
        int a = std::tolower(static_cast<unsigned char>(first[i]));
        int b = std::tolower(static_cast<unsigned char>(second[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return first.size() == second.size() ? 0 : first.size() < second.size() ? -1 : 1;
}

bool StartsWithFolded(const std::string& text, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (length > text.size()) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Where a sorted list takes a new item: after every item not greater than it.
int SortedPlace(const ListState& state, const std::string& item) {
    auto place = std::upper_bound(state.items.begin(), state.items.end(), item,
                                  [](const std::string& a, const std::string& b) { return CompareFolded(a, b) < 0; });
    return static_cast<int>(place - state.items.begin());
}

// Geometry ----------------------------------------------------------------

int RowHeight(HWND list) {
    HDC dc = GetDC(list);
    if (dc == HDC{}) return 1;
    SelectObject(dc, ControlFont(list));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    ReleaseDC(list, dc);
    return std::max<int>(1, metrics.height);
}

struct Geometry {
    int rowHeight = 1;
    int width = 0;
    int height = 0;
    int fullRows = 1;  // rows that fit whole: a page
    int maxTop = 0;
    bool scrollBar = false;
    int rowsRight = 0;  // where the rows end: the bar's left edge or the client's right
};

Geometry GeometryOf(HWND list, const ListState& state) {
    Geometry geometry;
    RECT client{};
    GetClientRect(list, &client);
    geometry.rowHeight = RowHeight(list);
    geometry.width = client.right;
    geometry.height = client.bottom;
    geometry.fullRows = std::max(1, geometry.height / geometry.rowHeight);
    geometry.maxTop = std::max(0, Count(state) - geometry.fullRows);
    geometry.scrollBar = (StyleOf(list) & WS_VSCROLL) && geometry.maxTop > 0;
    geometry.rowsRight = geometry.scrollBar ? std::max(0, geometry.width - ScrollBarWidth()) : geometry.width;
    return geometry;
}

// Changing what is shown ----------------------------------------------------

// The bar shows where the top row stands, and only while the items do not
// all fit.
void SyncBar(HWND list, const ListState& state) {
    if (!IsWindow(state.bar)) return;
    Geometry geometry = GeometryOf(list, state);
    MoveWindow(state.bar, geometry.rowsRight, 0, geometry.width - geometry.rowsRight, geometry.height, FALSE);
    SetScrollRange(state.bar, SB_CTL, 0, geometry.maxTop, FALSE);
    SetScrollPos(state.bar, SB_CTL, state.top, TRUE);
    ShowWindow(state.bar, geometry.scrollBar ? SW_SHOWNA : SW_HIDE);
}

void SetTop(HWND list, ListState& state, int top) {
    top = std::clamp(top, 0, GeometryOf(list, state).maxTop);
    if (top == state.top) return;
    state.top = top;
    InvalidateRect(list, nullptr, FALSE);
    SyncBar(list, state);
}

void ScrollIntoView(HWND list, ListState& state, int index) {
    if (!IsIndex(state, index)) return;
    Geometry geometry = GeometryOf(list, state);
    if (index < state.top) SetTop(list, state, index);
    else if (index >= state.top + geometry.fullRows) SetTop(list, state, index - geometry.fullRows + 1);
}

// Keeps the top row in range after the items changed.
void Refit(HWND list, ListState& state) {
    state.top = std::clamp(state.top, 0, GeometryOf(list, state).maxTop);
    state.focusItem = std::clamp(state.focusItem, 0, std::max(0, Count(state) - 1));
    InvalidateRect(list, nullptr, FALSE);
    SyncBar(list, state);
}

// The height cut to whole rows, from the height the list was given, so
// that a change of font fits again from the same height.
void FitWholeRows(HWND list, ListState& state) {
    if (StyleOf(list) & LBS_NOINTEGRALHEIGHT) return;
    RECT window{};
    RECT client{};
    GetWindowRect(list, &window);
    GetClientRect(list, &client);
    int frame = (window.bottom - window.top) - client.bottom;
    int givenClient = state.givenHeight - frame;
    int rowHeight = RowHeight(list);
    if (givenClient < rowHeight) return;
    int height = frame + givenClient / rowHeight * rowHeight;
    if (height == window.bottom - window.top) return;
    state.fitting = true;
    SetWindowPos(list, HWND{}, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER);
    if (ListState* again = StateOf(states, list)) again->fitting = false;
}

void OnSize(HWND list, ListState& state) {
    if (!state.fitting) {
        RECT window{};
        GetWindowRect(list, &window);
        state.givenHeight = window.bottom - window.top;
        FitWholeRows(list, state);
    }
    if (ListState* again = StateOf(states, list)) Refit(list, *again);
}

bool SetSelection(HWND list, ListState& state, int index) {
    if (index >= 0) state.focusItem = index;
    ScrollIntoView(list, state, index);
    if (state.selected == index) return false;
    state.selected = index;
    InvalidateRect(list, nullptr, FALSE);
    return true;
}

// A pick of the user's; the parent hears of it last, as its answer may
// destroy the list.
void SelectByUser(HWND list, ListState& state, int index) {
    if (!IsIndex(state, index)) return;
    bool changed = SetSelection(list, state, index);
    if (changed && (StyleOf(list) & LBS_NOTIFY)) NotifyParent(list, LBN_SELCHANGE);
}

// Painting ----------------------------------------------------------------

void FillSolid(HDC dc, const RECT& rect, int colorIndex) {
    FillRect(dc, &rect, HBRUSH{static_cast<uint16_t>(colorIndex + 1)});
}

void DrawRow(HWND list, HDC dc, const ListState& state, int index, const RECT& row, COLORREF textColor) {
    bool selected = index == state.selected;
    if (selected) FillSolid(dc, row, COLOR_HIGHLIGHT);
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    RECT textRect = row;
    textRect.left = Short(row.left + ListRowIndent());
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    if (StyleOf(list) & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
    const std::string& item = state.items[static_cast<size_t>(index)];
    ::DrawText(dc, item.data(), static_cast<int>(item.size()), &textRect, format);
}

void DrawRows(HWND list, HDC dc, const ListState& state, const Geometry& geometry) {
    SelectObject(dc, ControlFont(list));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(list)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF textColor = GetTextColor(dc);
    for (int index = state.top, y = 0; index < Count(state) && y < geometry.height; ++index, y += geometry.rowHeight) {
        RECT row = MakeRect(0, y, geometry.rowsRight, y + geometry.rowHeight);
        DrawRow(list, dc, state, index, row, textColor);
        if (state.focused && index == state.focusItem) DrawFocusRect(dc, &row);
    }
    SetTextColor(dc, textColor);
}

void PaintList(HWND list) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(list, &paint);
    if (dc == HDC{}) return;
    HBRUSH brush = ControlColors(list, dc, CTLCOLOR_LISTBOX);
    ListState* state = StateOf(states, list);
    if (state != nullptr) {
        Geometry geometry = GeometryOf(list, *state);
        RECT client = MakeRect(0, 0, geometry.width, geometry.height);
        FillRect(dc, &client, brush);
        DrawRows(list, dc, *state, geometry);
    }
    EndPaint(list, &paint);
}

// The mouse ---------------------------------------------------------------

// The row under a point, or -1 past the last item.
int RowAt(const ListState& state, const Geometry& geometry, POINT point) {
    if (point.y < 0) return -1;
    int index = state.top + point.y / geometry.rowHeight;
    return IsIndex(state, index) ? index : -1;
}

// The focus first: the parent hears LBN_SETFOCUS and may do anything meanwhile.
ListState* TakeFocus(HWND list) {
    if (GetFocus() != list) SetFocus(list);
    return StateOf(states, list);
}

// Answers the row pressed, or -1 when the press was not on a row.
int Press(HWND list, LPARAM lParam) {
    ListState* state = TakeFocus(list);
    if (state == nullptr) return -1;
    Geometry geometry = GeometryOf(list, *state);
    POINT point = PointOf(lParam);
    if (point.x >= geometry.rowsRight) return -1;
    int index = RowAt(*state, geometry, point);
    if (index < 0) return -1;
    state->tracking = true;
    SetCapture(list);
    return index;
}

void OnButtonDown(HWND list, LPARAM lParam) {
    int index = Press(list, lParam);
    if (ListState* state = StateOf(states, list); state != nullptr && index >= 0) SelectByUser(list, *state, index);
}

// A double click on a row picks it, then tells the parent.
void OnDoubleClick(HWND list, LPARAM lParam) {
    int index = Press(list, lParam);
    ListState* state = StateOf(states, list);
    if (state == nullptr || index < 0) return;
    SelectByUser(list, *state, index);
    if (IsWindow(list) && (StyleOf(list) & LBS_NOTIFY)) NotifyParent(list, LBN_DBLCLK);
}

void OnMouseMove(HWND list, ListState& state, LPARAM lParam) {
    POINT point = PointOf(lParam);
    Geometry geometry = GeometryOf(list, state);
    if (!state.tracking || Count(state) == 0) return;
    // Past the top or the bottom the selection walks on, scrolling the list.
    int index = point.y < 0 ? state.top - 1 : state.top + point.y / geometry.rowHeight;
    SelectByUser(list, state, std::clamp(index, 0, Count(state) - 1));
}

void EndPress(HWND list, ListState& state) {
    bool pressed = state.tracking;
    state.tracking = false;
    if (pressed && GetCapture() == list) ReleaseCapture();
}

// What the user asks of the bar; using it brings the focus to the list, as
// a press on the rows does.
void OnScroll(HWND list, WPARAM code, LPARAM lParam) {
    ListState* state = StateOf(states, list);
    if (state == nullptr || HWND{HIWORD(static_cast<DWORD>(lParam))} != state->bar || code == SB_ENDSCROLL) return;
    if ((state = TakeFocus(list)) == nullptr) return;
    int page = GeometryOf(list, *state).fullRows;
    switch (code) {
        case SB_LINEUP: SetTop(list, *state, state->top - 1); return;
        case SB_LINEDOWN: SetTop(list, *state, state->top + 1); return;
        case SB_PAGEUP: SetTop(list, *state, state->top - page); return;
        case SB_PAGEDOWN: SetTop(list, *state, state->top + page); return;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(list, *state, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)))); return;
        case SB_TOP: SetTop(list, *state, 0); return;
        case SB_BOTTOM: SetTop(list, *state, Count(*state)); return;
        default: return;
    }
}

void OnWheel(HWND list, ListState& state, WPARAM wParam) {
    state.wheelRemainder += static_cast<int16_t>(wParam);
    int steps = state.wheelRemainder / kWheelStep;
    state.wheelRemainder %= kWheelStep;
    if (steps != 0) SetTop(list, state, state.top - steps * kRowsPerWheelStep);
}

// Keys --------------------------------------------------------------------

void OnKeyDown(HWND list, ListState& state, WPARAM key) {
    if (Count(state) == 0) return;
    int page = GeometryOf(list, state).fullRows;
    int current = state.selected;
    int last = Count(state) - 1;
    int target = current;
    switch (key) {
        case VK_UP: target = current < 0 ? state.focusItem : current - 1; break;
        case VK_DOWN: target = current < 0 ? state.focusItem : current + 1; break;
        case VK_PRIOR: target = current - std::max(1, page - 1); break;
        case VK_NEXT: target = std::max(current, 0) + std::max(1, page - 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = last; break;
        default: return;
    }
    SelectByUser(list, state, std::clamp(target, 0, last));
}

// A typed character picks the next item that starts with it, going round.
void OnChar(HWND list, ListState& state, WPARAM code) {
    if (code < 0x20 || code >= 0x80 || Count(state) == 0) return;
    char prefix[2] = {static_cast<char>(code), '\0'};
    int count = Count(state);
    for (int step = 1; step <= count; ++step) {
        int index = (std::max(state.selected, -1) + step) % count;
        if (StartsWithFolded(state.items[static_cast<size_t>(index)], prefix)) {
            SelectByUser(list, state, index);
            return;
        }
    }
}

void OnFocus(HWND list, ListState& state, bool focused) {
    state.focused = focused;
    if (!focused) EndPress(list, state);
    InvalidateRect(list, nullptr, FALSE);
    if (StyleOf(list) & LBS_NOTIFY) NotifyParent(list, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// Item messages -------------------------------------------------------------

LRESULT InsertItem(HWND list, ListState& state, int index, const char* text) {
    if (text == nullptr) return LB_ERR;
    std::string item(text);
    if (index < 0) index = (StyleOf(list) & LBS_SORT) ? SortedPlace(state, item) : Count(state);
    if (index > Count(state)) return LB_ERR;
    state.items.insert(state.items.begin() + index, std::move(item));
    if (state.selected >= index) ++state.selected;
    if (state.focusItem >= index && Count(state) > 1) ++state.focusItem;
    Refit(list, state);
    return index;
}

LRESULT DeleteItem(HWND list, ListState& state, int index) {
    if (!IsIndex(state, index)) return LB_ERR;
    state.items.erase(state.items.begin() + index);
    if (state.selected == index) state.selected = -1;
    else if (state.selected > index) --state.selected;
    if (state.focusItem > index) --state.focusItem;
    Refit(list, state);
    return Count(state);
}

void ResetContent(HWND list, ListState& state) {
    state.items.clear();
    state.selected = -1;
    state.focusItem = 0;
    state.top = 0;
    InvalidateRect(list, nullptr, FALSE);
    SyncBar(list, state);
}

// The whole item and its NUL go to the caller's buffer, as callers size it
// for the longest item they put in.
LRESULT GetItemText(const ListState& state, int index, LPARAM lParam) {
    char* buffer = FarPointerTo<char>(lParam);
    if (buffer == nullptr || !IsIndex(state, index)) return LB_ERR;
    const std::string& item = state.items[static_cast<size_t>(index)];
    std::memcpy(buffer, item.c_str(), item.size() + 1);
    return static_cast<LRESULT>(item.size());
}

// The first item after `start` (-1: from the top) that begins with the text,
// in any case, going round the list.
LRESULT FindItem(const ListState& state, int start, LPARAM lParam) {
    const char* prefix = FarPointerTo<const char>(lParam);
    if (prefix == nullptr || start >= Count(state)) return LB_ERR;
    int count = Count(state);
    for (int step = 1; step <= count; ++step) {
        int index = (std::max(start, -1) + step) % count;
        if (StartsWithFolded(state.items[static_cast<size_t>(index)], prefix)) return index;
    }
    return LB_ERR;
}

// The classic answer to LB_SETCURSEL with -1 is LB_ERR, though the selection
// is taken away as asked.
LRESULT SetCurrentSelection(HWND list, ListState& state, int index) {
    if (index < 0) {
        SetSelection(list, state, -1);
        return LB_ERR;
    }
    if (!IsIndex(state, index)) return LB_ERR;
    SetSelection(list, state, index);
    return index;
}

LRESULT SetTopIndex(HWND list, ListState& state, int index) {
    if (!IsIndex(state, index)) return LB_ERR;
    SetTop(list, state, index);
    return LB_OKAY;
}

LRESULT ListMessage(HWND list, ListState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    int index = IndexArgument(wParam);
    switch (message) {
        case LB_ADDSTRING: return InsertItem(list, state, -1, FarPointerTo<const char>(lParam));
        case LB_INSERTSTRING:
            return InsertItem(list, state, index < 0 ? Count(state) : index, FarPointerTo<const char>(lParam));
        case LB_DELETESTRING: return DeleteItem(list, state, index);
        case LB_RESETCONTENT: ResetContent(list, state); return LB_OKAY;
        case LB_SETCURSEL: return SetCurrentSelection(list, state, index);
        case LB_GETCURSEL: return state.selected;
        case LB_GETCOUNT: return Count(state);
        case LB_GETTEXT: return GetItemText(state, index, lParam);
        case LB_GETTEXTLEN:
            return IsIndex(state, index) ? static_cast<LRESULT>(state.items[static_cast<size_t>(index)].size())
                                         : LB_ERR;
        case LB_FINDSTRING: return FindItem(state, index, lParam);
        case LB_GETTOPINDEX: return state.top;
        case LB_SETTOPINDEX: return SetTopIndex(list, state, index);
        default: return DefWindowProc(list, message, wParam, lParam);
    }
}

LRESULT OnCreate(HWND list) {
    if (StyleOf(list) & WS_VSCROLL) {
        HINSTANCE instance{GetWindowWord(list, GWW_HINSTANCE)};
        HWND bar = CreateWindow(kScrollBarClass, "", WS_CHILD | SBS_VERT, 0, 0, 0, 0, list, kBarId, instance, 0);
        if (bar == HWND{}) return -1;
        if (ListState* state = StateOf(states, list)) state->bar = bar;
    }
    if (ListState* state = StateOf(states, list)) OnSize(list, *state);
    return 0;
}

LRESULT OnSetFont(HWND list, ListState& state, WPARAM wParam, LPARAM lParam) {
    SetControlFont(list, HFONT{wParam});
    FitWholeRows(list, state);
    state.top = std::clamp(state.top, 0, GeometryOf(list, state).maxTop);
    SyncBar(list, state);
    if (LOWORD(static_cast<DWORD>(lParam)) != 0) InvalidateRect(list, nullptr, FALSE);
    return 0;
}

LRESULT ListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        ClaimState(states, list);
        return DefWindowProc(list, message, wParam, lParam);
    }
    ListState* state = StateOf(states, list);
    if (state == nullptr) return DefWindowProc(list, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY: ReleaseState(states, list); return 0;
        case WM_PAINT: PaintList(list); return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole list
        case WM_SETFOCUS: OnFocus(list, *state, true); return 0;
        case WM_KILLFOCUS: OnFocus(list, *state, false); return 0;
        case WM_ENABLE: InvalidateRect(list, nullptr, FALSE); return 0;
        case WM_CREATE: return OnCreate(list);
        case WM_SIZE: OnSize(list, *state); return 0;
        case WM_SETFONT: return OnSetFont(list, *state, wParam, lParam);
        case WM_GETFONT: return FontAnswer(list);
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN: OnKeyDown(list, *state, wParam); return 0;
        case WM_CHAR: OnChar(list, *state, wParam); return 0;
        case WM_LBUTTONDOWN: OnButtonDown(list, lParam); return 0;
        case WM_LBUTTONDBLCLK: OnDoubleClick(list, lParam); return 0;
        case WM_MOUSEMOVE: OnMouseMove(list, *state, lParam); return 0;
        case WM_LBUTTONUP: EndPress(list, *state); return 0;
        case WM_MOUSEWHEEL: OnWheel(list, *state, wParam); return 0;
        case WM_VSCROLL: OnScroll(list, wParam, lParam); return 0;
        default: return ListMessage(list, *state, message, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass() {
    WNDCLASS info{};
    info.style = CS_DBLCLKS;
    info.procedure = ListBoxProc;
    info.cursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    info.className = kListBoxClass;
    RegisterClass(&info);
}

}  // namespace platform
