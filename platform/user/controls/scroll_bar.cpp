// The scroll bar control: an arrow at each end, page areas and a square
// thumb between them. It tells its parent what the user asks for (WM_HSCROLL
// or WM_VSCROLL) and leaves moving the thumb to the parent's SetScrollPos,
// except while the thumb is dragged, when it follows the pointer. A held
// arrow or page area repeats on a timer. SetScrollRange and its kin for
// scroll bar controls live here too.
#include "platform/gdi/device_context.h"
#include "platform/metrics.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/press_tracker.h"

namespace platform {
namespace {

constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeatMilliseconds = 400;
constexpr UINT kRepeatMilliseconds = 50;
constexpr int kMaxRangeSpan = 32767;

// The parts of a bar, in order along it.
enum Part : int { NoPart = 0, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollState {
    HWND owner{};  // the window this record belongs to; a reused slot does not match
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    int dragOffset = 0;     // the pointer's distance from the thumb's start when the drag began
    int trackThumb = 0;     // where the dragged thumb starts, along the bar
    int trackPosition = 0;  // the position the dragged thumb stands for
};

ControlStates<ScrollState> states;

bool IsVertical(HWND bar) { return (StyleOf(bar) & SBS_VERT) != 0; }

// Measures along the bar: square arrows as thick as the bar (or half its
// length when it is too short), and a square thumb between them, its edges
// overlapping the arrows' at either end.
struct Geometry {
    bool vertical = false;
    int length = 0;     // along the bar
    int thickness = 0;  // across it
    int arrow = 0;
    int trackStart = 0;  // the thumb's first possible start
    int trackSpan = 0;   // how far the thumb's start can move
    bool hasThumb = false;
    int thumbStart = 0;
};

int ThumbStartFor(const Geometry& geometry, const ScrollState& state, int position) {
    int range = state.maximum - state.minimum;
    if (range <= 0) return geometry.trackStart;
    return geometry.trackStart +
           static_cast<int>(static_cast<long>(position - state.minimum) * geometry.trackSpan / range);
}

int PositionFor(const Geometry& geometry, const ScrollState& state, int thumbStart) {
    if (geometry.trackSpan <= 0) return state.minimum;
    long offset = thumbStart - geometry.trackStart;
    return state.minimum +
           static_cast<int>((offset * (state.maximum - state.minimum) + geometry.trackSpan / 2) / geometry.trackSpan);
}

Geometry Measure(HWND bar, const ScrollState& state) {
    Geometry geometry;
    RECT client;
    GetClientRect(bar, &client);
    geometry.vertical = IsVertical(bar);
    geometry.length = geometry.vertical ? client.bottom : client.right;
    geometry.thickness = geometry.vertical ? client.right : client.bottom;
    geometry.arrow = geometry.thickness < geometry.length / 2 ? geometry.thickness : geometry.length / 2;
    geometry.trackStart = geometry.arrow - BorderWidth();  // the frames of arrow and shaft overlap
    geometry.trackSpan = geometry.length - 2 * geometry.arrow + 2 * BorderWidth() - geometry.thickness;
    geometry.hasThumb = geometry.trackSpan >= 0 && state.maximum > state.minimum;
    bool dragging = CurrentPress(bar).part == Thumb;
    geometry.thumbStart = dragging ? state.trackThumb : ThumbStartFor(geometry, state, state.position);
    return geometry;
}

int PartAtPoint(HWND bar, POINT point) {
    ScrollState* state = StateOf(states, bar);
    RECT client;
    GetClientRect(bar, &client);
    if (state == nullptr || !PtInRect(&client, point)) return NoPart;
    Geometry geometry = Measure(bar, *state);
    int along = geometry.vertical ? point.y : point.x;
    if (along < geometry.arrow) return LineUp;
    if (along >= geometry.length - geometry.arrow) return LineDown;
    if (!geometry.hasThumb) return NoPart;
    if (along < geometry.thumbStart) return PageUp;
    if (along < geometry.thumbStart + geometry.thickness) return Thumb;
    return PageDown;
}

WPARAM CodeOf(int part) {
    switch (part) {
        case LineUp: return SB_LINEUP;
        case PageUp: return SB_PAGEUP;
        case PageDown: return SB_PAGEDOWN;
        default: return SB_LINEDOWN;
    }
}

// Tells the parent; answers whether the bar is still there afterwards.
bool Scroll(HWND bar, WPARAM code, int position) {
    UINT message = IsVertical(bar) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(GetParent(bar), message, code, MAKELPARAM(static_cast<WORD>(position), HandleValue(bar)));
    return StateOf(states, bar) != nullptr;
}

void Repaint(HWND bar) { InvalidateRect(bar, nullptr, FALSE); }

// Drawing, with rectangles given along and across the bar.

RECT Span(const Geometry& geometry, int alongStart, int alongEnd, int acrossStart, int acrossEnd) {
    RECT rect;
    if (geometry.vertical) SetRect(&rect, acrossStart, alongStart, acrossEnd, alongEnd);
    else SetRect(&rect, alongStart, acrossStart, alongEnd, acrossEnd);
    return rect;
}

RECT Inset(RECT rect, int by) {
    InflateRect(&rect, -by, -by);
    return rect;
}

// A framed grey box, raised, or flat with a shadow when pushed.
void DrawBox(HDC dc, RECT box, bool pushed) {
    FrameRect(dc, &box, HBRUSH{COLOR_WINDOWFRAME + 1});
    int line = BorderWidth();
    RECT face = Inset(box, line);
    FillRect(dc, &face, HBRUSH{COLOR_BTNFACE + 1});
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pushed) {
        DrawEdge3d(dc, face, shadow, GetSysColor(COLOR_BTNFACE));
        return;
    }
    DrawEdge3d(dc, face, GetSysColor(COLOR_BTNHIGHLIGHT), shadow);
    DrawEdge3d(dc, Inset(face, line), GetSysColor(COLOR_BTNFACE), shadow);
}

// A solid triangle pointing towards the bar's start (towardStart) or end.
void DrawArrowHead(HDC dc, const Geometry& geometry, int boxStart, bool towardStart, bool pushed, bool enabled) {
    int size = geometry.thickness / 4 + 1;  // how far it reaches along the bar
    int middleAcross = geometry.thickness / 2 + (pushed ? BorderWidth() : 0);
    int middleAlong = boxStart + geometry.arrow / 2 + (pushed ? BorderWidth() : 0);
    int tip = towardStart ? middleAlong - size / 2 : middleAlong + size / 2;
    HBRUSH brush = HBRUSH{static_cast<uint16_t>((enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT) + 1)};
    for (int step = 0; step < size; ++step) {
        int along = towardStart ? tip + step : tip - step;
        RECT line = Span(geometry, along, along + 1, middleAcross - step, middleAcross + step + 1);
        FillRect(dc, &line, brush);
    }
}

void DrawArrows(HWND bar, HDC dc, const Geometry& geometry) {
    Press press = CurrentPress(bar);
    bool enabled = IsWindowEnabled(bar) != FALSE;
    int ends[2] = {0, geometry.length - geometry.arrow};
    for (int end = 0; end < 2; ++end) {
        bool pushed = press.inside && press.part == (end == 0 ? LineUp : LineDown);
        DrawBox(dc, Span(geometry, ends[end], ends[end] + geometry.arrow, 0, geometry.thickness), pushed);
        DrawArrowHead(dc, geometry, ends[end], end == 0, pushed, enabled);
    }
}

void DrawShaft(HWND bar, HDC dc, const Geometry& geometry, HBRUSH brush) {
    int line = BorderWidth();
    RECT shaft = Span(geometry, geometry.arrow - line, geometry.length - geometry.arrow + line, 0, geometry.thickness);
    FrameRect(dc, &shaft, HBRUSH{COLOR_WINDOWFRAME + 1});
    RECT inside = Inset(shaft, line);
    FillRect(dc, &inside, brush);
    if (!geometry.hasThumb) return;
    Press press = CurrentPress(bar);
    int thumbEnd = geometry.thumbStart + geometry.thickness;
    RECT thumb = Span(geometry, geometry.thumbStart, thumbEnd, 0, geometry.thickness);
    DrawBox(dc, thumb, false);
    if (GetFocus() == bar) {
        RECT focus = Inset(thumb, 3 * line);
        DrawFocusRect(dc, &focus);
    }
    if (!press.inside || (press.part != PageUp && press.part != PageDown)) return;
    int across = geometry.thickness - line;
    RECT page = press.part == PageUp ? Span(geometry, geometry.arrow, geometry.thumbStart, line, across)
                                     : Span(geometry, thumbEnd, geometry.length - geometry.arrow, line, across);
    InvertRect(dc, &page);
}

void PaintScrollBar(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    if (dc != HDC{} && StateOf(states, bar) != nullptr) {
        HBRUSH brush = ControlColors(bar, dc, CTLCOLOR_SCROLLBAR);
        if (ScrollState* state = StateOf(states, bar)) {
            Geometry geometry = Measure(bar, *state);
            DrawShaft(bar, dc, geometry, brush);
            DrawArrows(bar, dc, geometry);
        }
    }
    EndPaint(bar, &paint);
}

// The thumb follows the pointer during a drag; the parent hears each new
// position it stands for.
void DragThumb(HWND bar, POINT point) {
    ScrollState* state = StateOf(states, bar);
    if (state == nullptr) return;
    Geometry geometry = Measure(bar, *state);
    int along = (geometry.vertical ? point.y : point.x) - state->dragOffset;
    int last = geometry.trackStart + geometry.trackSpan;
    int thumbStart = along < geometry.trackStart ? geometry.trackStart : along > last ? last : along;
    if (thumbStart == state->trackThumb) return;
    state->trackThumb = thumbStart;
    Repaint(bar);
    int position = PositionFor(geometry, *state, thumbStart);
    if (position == state->trackPosition) return;
    state->trackPosition = position;
    Scroll(bar, SB_THUMBTRACK, position);
}

void BeginPress(HWND bar, const Press& press) {
    ScrollState* state = StateOf(states, bar);
    if (state == nullptr) return;
    Repaint(bar);
    if (press.part == Thumb) {
        Geometry geometry = Measure(bar, *state);
        state->trackThumb = ThumbStartFor(geometry, *state, state->position);
        state->trackPosition = state->position;
        state->dragOffset = (geometry.vertical ? press.point.y : press.point.x) - state->trackThumb;
        return;
    }
    // The parent may have taken the capture away while it was told.
    if (!Scroll(bar, CodeOf(press.part), 0) || CurrentPress(bar).source != PressSource::Mouse) return;
    SetTimer(bar, kRepeatTimer, kFirstRepeatMilliseconds, nullptr);
}

void EndPress(HWND bar, int part) {
    KillTimer(bar, kRepeatTimer);
    Repaint(bar);
    ScrollState* state = StateOf(states, bar);
    if (state == nullptr) return;
    if (part == Thumb && !Scroll(bar, SB_THUMBPOSITION, state->trackPosition)) return;
    Scroll(bar, SB_ENDSCROLL, 0);
}

void OnMouse(HWND bar, UINT message, LPARAM lParam) {
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && GetFocus() != bar &&
        (StyleOf(bar) & WS_TABSTOP)) {
        SetFocus(bar);
        if (StateOf(states, bar) == nullptr) return;
    }
    int part = CurrentPress(bar).part;
    switch (TrackMousePress(bar, message, lParam, PartAtPoint)) {
        case PressStep::Began: BeginPress(bar, CurrentPress(bar)); break;
        case PressStep::Entered:
        case PressStep::Left:
        case PressStep::Moved:
            if (part == Thumb) DragThumb(bar, PointOf(lParam));
            else Repaint(bar);
            break;
        case PressStep::Clicked:
        case PressStep::Ended: EndPress(bar, part); break;
        default: break;
    }
}

// The capture taken away (the parent released it while told of a scroll,
// or another window took it): the press ends at once, as a release away
// from the bar would end it.
void OnCaptureLost(HWND bar) {
    Press press = CurrentPress(bar);
    if (press.source != PressSource::Mouse) return;
    CancelPress(bar);
    EndPress(bar, press.part);
}

// A held arrow or page area repeats while the pointer stays on it; a page
// area stops once the thumb has come under the pointer.
void OnRepeat(HWND bar) {
    Press press = CurrentPress(bar);
    if (press.source != PressSource::Mouse || press.part == Thumb) {
        KillTimer(bar, kRepeatTimer);
        return;
    }
    SetTimer(bar, kRepeatTimer, kRepeatMilliseconds, nullptr);
    if (RecheckPress(bar, PartAtPoint) != PressStep::Nothing) Repaint(bar);
    if (CurrentPress(bar).inside) Scroll(bar, CodeOf(press.part), 0);
}

// The code a key asks for; SB_ENDSCROLL for keys the bar does not use.
WPARAM CodeOfKey(WPARAM key) {
    switch (key) {
        case VK_LEFT:
        case VK_UP: return SB_LINEUP;
        case VK_RIGHT:
        case VK_DOWN: return SB_LINEDOWN;
        case VK_PRIOR: return SB_PAGEUP;
        case VK_NEXT: return SB_PAGEDOWN;
        case VK_HOME: return SB_TOP;
        case VK_END: return SB_BOTTOM;
        default: return SB_ENDSCROLL;
    }
}

void OnKey(HWND bar, WPARAM key, bool down) {
    WPARAM code = CodeOfKey(key);
    if (code == SB_ENDSCROLL || CurrentPress(bar).source != PressSource::None) return;
    Scroll(bar, down ? code : SB_ENDSCROLL, 0);
}

LRESULT ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            ClaimState(states, bar);
            ResetPress(bar);
            return DefWindowProc(bar, message, wParam, lParam);
        case WM_NCDESTROY:
            ReleaseState(states, bar);
            ResetPress(bar);
            return 0;
        case WM_PAINT: PaintScrollBar(bar); return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole bar
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: OnMouse(bar, message, lParam); return 0;
        case WM_CAPTURECHANGED: OnCaptureLost(bar); return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer) OnRepeat(bar);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP: OnKey(bar, wParam, message == WM_KEYDOWN); return 0;
        case WM_ENABLE:
            Repaint(bar);
            if (!wParam && CancelPress(bar)) {
                KillTimer(bar, kRepeatTimer);
                Scroll(bar, SB_ENDSCROLL, 0);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: Repaint(bar); return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_SETFONT: SetControlFont(bar, HFONT{wParam}); return 0;
        case WM_GETFONT: return FontAnswer(bar);
        default: return DefWindowProc(bar, message, wParam, lParam);
    }
}

ScrollState* ControlState(HWND window, int bar) { return bar == SB_CTL ? StateOf(states, window) : nullptr; }

int Clamp(int value, int minimum, int maximum) { return value < minimum ? minimum : value > maximum ? maximum : value; }

}  // namespace

void RegisterScrollBarClass() {
    WNDCLASS info{};
    info.procedure = ScrollBarProc;
    info.cursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    info.className = kScrollBarClass;
    RegisterClass(&info);
}

}  // namespace platform

using namespace platform;

// Only scroll bar controls (SB_CTL) have ranges and positions here; a
// window's own bars (SB_HORZ, SB_VERT) are not supported.
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
    ScrollState* state = ControlState(window, bar);
    if (state == nullptr || minimum > maximum || static_cast<long>(maximum) - minimum > kMaxRangeSpan) return;
    if (state->minimum == minimum && state->maximum == maximum) return;
    state->minimum = minimum;
    state->maximum = maximum;
    state->position = Clamp(state->position, minimum, maximum);
    if (redraw) Repaint(window);
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
    ScrollState* state = ControlState(window, bar);
    if (state == nullptr) return 0;
    int old = state->position;
    state->position = Clamp(position, state->minimum, state->maximum);
    if (redraw && state->position != old) Repaint(window);
    return old;
}

int GetScrollPos(HWND window, int bar) {
    ScrollState* state = ControlState(window, bar);
    return state != nullptr ? state->position : 0;
}

void GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    ScrollState* state = ControlState(window, bar);
    if (minimum != nullptr) *minimum = state != nullptr ? state->minimum : 0;
    if (maximum != nullptr) *maximum = state != nullptr ? state->maximum : 0;
}
