// The non-client area and the default window procedure: frame and caption
// geometry, hit testing, the caption's painting and the caption move. A
// procedure that answers WM_NCPAINT itself owns the whole frame.
#include <algorithm>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/metrics.h"
#include "platform/user/controls/controls.h"
#include "platform/user/internal.h"
#include "platform/utf8.h"

namespace platform {

// Works out where a window's frame, caption and client area lie, and gives the default answer to
// messages a window procedure leaves alone. FrameThickness and CaptionHeight are the base: the
// client rectangle, the hit test and the painting are computed from them, so what is drawn and
// what can be clicked agree. DefWindowProc passes messages on to these helpers. A press on the
// caption leads to RunCaptionMove, which either hands the move to the display driver or runs a
// message loop until EndCaptionMove clears the moving window in the shared InputState.
int SystemFontHeight() {
    static int height = 0;
    static double measuredAt = 0;
    // The height is measured once and kept until the scale factor changes, since it is asked for
    // with every caption computation.
    if (height == 0 || measuredAt != ScaleFactor()) {
        measuredAt = ScaleFactor();
        HDC dc = AcquireDc(DcTarget{});
        height = dc != HDC{} ? HIWORD(GetTextExtent(dc, "X", 1)) : 16;
        if (dc != HDC{}) ReleaseDcHandle(dc);
        if (height <= 0) height = ScaledPixels(16);
    }
    return height;
}

// The order of the tests matters. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the second
// test matches a dialog frame without the border bit. A plain captioned window falls through to
// WS_THICKFRAME or, at last, to the thin border.
int FrameThickness(const Window& window) {
    if (window.extendedStyle & WS_EX_DLGMODALFRAME) return DialogFrameWidth();
    if ((window.style & WS_CAPTION) == WS_DLGFRAME) return DialogFrameWidth();
    if (window.style & WS_THICKFRAME) return DialogFrameWidth();
    if (window.style & WS_BORDER) return BorderWidth();
    return 0;
}

// Both bits of WS_CAPTION have to be set; a border or a dialog frame alone has no caption. The
// height includes the line that PaintCaption draws at the bottom.
int CaptionHeight(const Window& window) {
    return (window.style & WS_CAPTION) == WS_CAPTION ? SystemFontHeight() + CaptionPadding() : 0;
}

// The result is relative to the window's own top left corner. A 200 by 100 window with frame 4 and
// caption 20 gives 4, 24, 196, 96. The limits keep the rectangle from turning inside out: at width
// 3 and frame 4, left and right both become 3, an empty client area.
RECT ClientRectInWindow(const Window& window) {
    int width = window.rect.right - window.rect.left;
    int height = window.rect.bottom - window.rect.top;
    int frame = FrameThickness(window);
    int left = frame < width ? frame : width;
    int top = frame + CaptionHeight(window);
    if (top > height) top = height;
    int right = width - frame > left ? width - frame : left;
    int bottom = height - frame > top ? height - frame : top;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

namespace {

// A child's rect is relative to its parent's client area, so the walk up adds the parent's origin,
// its client offset and the child's position. The two modes differ at the top-level window, which
// counts as 0, 0 on its surface. With that window at 100, 50, a client offset of 4, 24 and a child
// at 10, 10, the child is at 114, 84 on the screen and at 14, 34 on the surface.
POINT OriginOf(const Window& window, bool screen) {
    if (IsTopLevel(window)) {
        if (screen) return POINT{window.rect.left, window.rect.top};
        return POINT{0, 0};
    }
    const Window* parent = Lookup(window.parent);
    if (parent == nullptr) return POINT{window.rect.left, window.rect.top};
    POINT origin = OriginOf(*parent, screen);
    RECT client = ClientRectInWindow(*parent);
    return POINT{static_cast<int16_t>(origin.x + client.left + window.rect.left),
                 static_cast<int16_t>(origin.y + client.top + window.rect.top)};
}

}  // namespace

POINT ScreenOrigin(const Window& window) { return OriginOf(window, true); }
POINT SurfaceOrigin(const Window& window) { return OriginOf(window, false); }

LRESULT HitTest(HWND handle, POINT point) {
    Window* window = Lookup(handle);
    if (window == nullptr) return HTNOWHERE;
    POINT origin = ScreenOrigin(*window);
    int x = point.x - origin.x;
    int y = point.y - origin.y;
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    // Right and bottom edges lie outside, as in the rectangles: in a window 200 wide, x 199 hits
    // and x 200 does not.
    if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
    RECT client = ClientRectInWindow(*window);
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) return HTCLIENT;
    int frame = FrameThickness(*window);
    int caption = CaptionHeight(*window);
    // The client area is already ruled out, so the frame above and beside the caption counts as
    // caption too. With frame 4 and caption 20, x 4 to 23 is the system menu box if the window has
    // one. What remains is HTBORDER; no sizing codes are given, even for WS_THICKFRAME.
    if (caption > 0 && y < frame + caption) {
        if ((window->style & WS_SYSMENU) && x >= frame && x < frame + caption) return HTSYSMENU;
        return HTCAPTION;
    }
    return HTBORDER;
}

namespace {

void FillWith(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The fill goes first and the outline over its outer edge. With width 200, frame 4 and a line of
// 1, the right band covers 196 to 200 and its outline 199 to 200. A frame of one pixel is outline
// alone.
void PaintBorder(HDC dc, const Window& window, int width, int height) {
    int frame = FrameThickness(window);
    if (frame == 0) return;
    COLORREF outline = GetSysColor(COLOR_WINDOWFRAME);
    COLORREF fill = GetSysColor(window.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    if (frame > 1) {
        FillWith(dc, 0, 0, width, frame, fill);
        FillWith(dc, 0, height - frame, width, height, fill);
        FillWith(dc, 0, 0, frame, height, fill);
        FillWith(dc, width - frame, 0, width, height, fill);
    }
    // Keeps the outline within the frame, so it cannot run into the caption or the client area.
    int line = std::min(frame, BorderWidth());
    FillWith(dc, 0, 0, width, line, outline);
    FillWith(dc, 0, height - line, width, height, outline);
    FillWith(dc, 0, 0, line, height, outline);
    FillWith(dc, width - line, 0, width, height, outline);
}

void PaintSystemMenuBox(HDC dc, int left, int top, int size) {
    FillWith(dc, left, top, left + size, top + size, GetSysColor(COLOR_BTNFACE));
    int bar = ScaledLine(2);
    // Centres the bar: for size 20 and a bar of 2 it starts 9 rows down and runs from 5 to 15
    // across.
    int barTop = top + size / 2 - bar / 2;
    FillWith(dc, left + size / 4, barTop, left + size - size / 4, barTop + bar, GetSysColor(COLOR_BTNTEXT));
}

void PaintCaption(HDC dc, const Window& window, int width) {
    int caption = CaptionHeight(window);
    if (caption == 0) return;
    int frame = FrameThickness(window);
    int top = frame;
    int line = BorderWidth();
    int bottom = frame + caption - line;  // the last rows are the caption's bottom line
    FillWith(dc, frame, top, width - frame, bottom,
             GetSysColor(window.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    FillWith(dc, frame, bottom, width - frame, bottom + line, GetSysColor(COLOR_WINDOWFRAME));
    int textLeft = frame;
    if (window.style & WS_SYSMENU) {
        PaintSystemMenuBox(dc, frame, top, caption - line);
        // The title starts a full caption height in, which is also where HitTest stops reporting
        // the system menu, and is centred in the room that is left.
        textLeft += caption;
    }
    RECT textRect{static_cast<int16_t>(textLeft), static_cast<int16_t>(top), static_cast<int16_t>(width - frame),
                  static_cast<int16_t>(bottom)};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(window.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(dc, window.title, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

// Reads the window's present title, so the title has to be set before this is called. A title 120
// wide with a caption metric of 20 at factor 1 needs 120 + 100 + 12 = 232.
int CaptionFitWidth(HWND handle) {
    char title[kMaxWindowText];
    int length = GetWindowText(handle, title, sizeof title);
    HDC dc = GetWindowDC(handle);
    int width = LOWORD(GetTextExtent(dc, title, length));
    ReleaseDC(handle, dc);
    // Their titles are in a font no wider than ours; an icon and three
    // buttons with the room between them take some five caption heights.
    constexpr int kMargin = 12;
    return width + 5 * GetSystemMetrics(SM_CYCAPTION) + ScaledPixels(kMargin);
}

void PaintFrame(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    HDC dc = GetWindowDC(handle);
    if (dc == HDC{}) return;
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    PaintBorder(dc, *window, width, height);
    PaintCaption(dc, *window, width);
    ReleaseDC(handle, dc);
}

void RunCaptionMove(HWND handle, POINT point) {
    Window* window = Lookup(handle);
    if (window == nullptr || !IsTopLevel(*window)) return;
    // When the driver takes over the move, there is no loop to run here and the shared move state
    // stays untouched.
    if (Display().BeginNativeMove(handle, point.x, point.y)) return;
    InputState& input = Input();
    // Set before the loop starts, because it is both the loop's condition and the mark by which
    // EndCaptionMove recognises this move.
    input.moving = handle;
    input.moveStart = point;
    input.moveStartRect = window->rect;
    // The move runs a loop of its own, so timers and paints go on meanwhile;
    // the input layer steers the window until the button is released.
    while (input.moving == handle) {
        MSG message;
        if (!GetMessage(&message, HWND{}, 0, 0)) {
            // GetMessage has already taken the quit message off the queue. It is posted again with
            // the same exit code so that the outer loop ends as well.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // Still set when the loop was left by the quit message. The comparison leaves another window's
    // move alone.
    if (input.moving == handle) input.moving = HWND{};
}

// screenX and screenY are the new top left corner of the whole window, frame included; its size
// stays as it was. The position is stored and the driver told in any case, while WM_MOVE goes out
// just for a real change of place.
void EndCaptionMove(HWND handle, int screenX, int screenY, bool moved, bool byDesktop) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    // In our own move loop the rectangle saved at the press is the one to compare with. It has to
    // be chosen before moving is cleared below, since that is the test for it.
    RECT start = Input().moving == handle ? Input().moveStartRect : window->rect;
    if (Input().moving == handle) {
        Input().moving = HWND{};
        // Wakes the move's own loop, which would otherwise dispatch the
        // next message (a key for a dialog) itself before it sees the end.
        PostMessage(handle, WM_NULL, 0, 0);
    }
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    window->rect = RECT{static_cast<int16_t>(screenX), static_cast<int16_t>(screenY),
                        static_cast<int16_t>(screenX + width), static_cast<int16_t>(screenY + height)};
    NotifyDriver(handle);
    if (moved && (start.left != screenX || start.top != screenY)) {
        RECT client = ClientRectInWindow(*window);
        // WM_MOVE carries the client area's corner: a window at 100, 50 with a client offset of 4,
        // 24 reports 104, 74. The casts keep negative positions as 16-bit values, so -10 travels
        // as 0xFFF6.
        SendMessage(handle, WM_MOVE, byDesktop ? MOVE_BYDESKTOP : 0,
                    MAKELPARAM(static_cast<WORD>(screenX + client.left), static_cast<WORD>(screenY + client.top)));
    }
}

}  // namespace platform

using namespace platform;

namespace {

LRESULT SetTitle(HWND handle, LPARAM lParam) {
    Window* window = Lookup(handle);
    const char* text = FarPointerTo<const char>(lParam);
    if (window == nullptr) return FALSE;
    if (text == nullptr) text = "";
    // The limit leaves one byte for the terminator written below.
    size_t length = Utf8CutBytes(text, std::strlen(text), sizeof window->title - 1);
    std::memcpy(window->title, text, length);
    window->title[length] = '\0';
    // The frame is marked for a later WM_NCPAINT instead of being painted here. A top-level
    // window's change is passed to the driver as well.
    NeedFrame(*window);
    if (IsTopLevel(*window)) NotifyDriver(handle);
    return TRUE;
}

LRESULT GetTitle(HWND handle, WPARAM size, LPARAM lParam) {
    Window* window = Lookup(handle);
    char* buffer = FarPointerTo<char>(lParam);
    // A size of 0 has to leave here, since size - 1 would wrap round to a huge limit. The size
    // counts the terminator: "Notes" with size 4 gives "Not" and the result 3.
    if (window == nullptr || buffer == nullptr || size == 0) return 0;
    size_t length = Utf8CutBytes(window->title, std::strlen(window->title), size - 1u);
    std::memcpy(buffer, window->title, length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

// The result tells the sender whether the background was erased; without a class brush it is 0 and
// nothing is drawn. wParam carries the device context.
LRESULT EraseBackground(HWND handle, WPARAM wParam) {
    Window* window = Lookup(handle);
    WindowClass* windowClass = window != nullptr ? ClassOf(*window) : nullptr;
    if (windowClass == nullptr || windowClass->info.background == HBRUSH{}) return 0;
    RECT client;
    GetClientRect(handle, &client);
    FillRect(HDC{wParam}, &client, windowClass->info.background);
    return 1;
}

// Scroll bars have the scroll bar colour's shaft; everything else is window
// text on the window colour. System colour brushes, so a change of the
// system colours shows at the next paint.
LRESULT DefaultColors(WPARAM wParam, LPARAM lParam) {
    HDC dc{wParam};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    constexpr WORD kScrollBarColors = 5;
    // The high word of lParam tells the kind of control. The brush is a system colour index plus
    // one, which keeps index 0 apart from a null brush.
    if (HIWORD(static_cast<DWORD>(lParam)) == kScrollBarColors) return COLOR_SCROLLBAR + 1;
    return COLOR_WINDOW + 1;
}

LRESULT SystemCommand(HWND handle, WPARAM command, LPARAM lParam) {
    // Sent as WM_CLOSE instead of destroying the window directly, so the window's procedure can
    // ask the user or refuse first.
    if (command == SC_CLOSE) SendMessage(handle, WM_CLOSE, 0, 0);
    if (command == SC_MOVE) RunCaptionMove(handle, PointOf(lParam));
    return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The cases below that use Lookup's result without a test rely on this check.
    if (Lookup(handle) == nullptr) return 0;
    switch (message) {
        // Zero here would make the creation of the window fail.
        case WM_NCCREATE: return TRUE;
        case WM_NCHITTEST: return HitTest(handle, PointOf(lParam));
        case WM_NCPAINT: PaintFrame(handle); return 0;
        case WM_NCACTIVATE:
            // The flag has to change before the frame is painted, as PaintBorder and PaintCaption
            // pick their colours by it.
            Lookup(handle)->active = wParam != FALSE;
            PaintFrame(handle);
            return TRUE;
        case WM_ACTIVATE:
            if (wParam != WA_INACTIVE) SetFocus(handle);
            return 0;
        case WM_SETTEXT: return SetTitle(handle, lParam);
        case WM_GETTEXT: return GetTitle(handle, wParam, lParam);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::strlen(Lookup(handle)->title));
        case WM_CLOSE: DestroyWindow(handle); return 0;
        case WM_SYSCOMMAND: return SystemCommand(handle, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            // Unless the driver takes over the move, this does not return until the move has
            // ended; other messages are dispatched from inside it.
            if (wParam == HTCAPTION) RunCaptionMove(handle, PointOf(lParam));
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTSYSMENU) SendMessage(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSKEYDOWN:
            // The key arrives at the window with the focus, often a control, so the close command
            // goes to its top-level window.
            if (wParam == VK_F4) SendMessage(TopLevelOf(handle), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // The pair draws nothing of its own but marks the area as painted, so that WM_PAINT
            // does not come back for it.
            BeginPaint(handle, &paint);
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return EraseBackground(handle, wParam);
        case WM_CTLCOLOR: return DefaultColors(wParam, lParam);
        default: return 0;
    }
}
