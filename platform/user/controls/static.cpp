// The static control: a label (left, centred or right, word-wrapped, with
// & mnemonics underlined), a filled rectangle, a frame or an icon. It shows
// and takes no input: the mouse passes through it to the window beneath and
// it never takes the focus.
#include "platform/user/controls/controls.h"

namespace platform {
namespace {

constexpr DWORD kStaticTypeMask = 0x0F;

UINT TextFormat(DWORD style) {
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if ((style & kStaticTypeMask) == SS_CENTER) format |= DT_CENTER;
    if ((style & kStaticTypeMask) == SS_RIGHT) format |= DT_RIGHT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

// Text and icons take their colours from the parent: its brush fills the
// whole control, the DC colours it leaves draw the text.
void PaintLabel(HWND control, HDC dc, DWORD style) {
    HBRUSH brush = ControlColors(control, dc, CTLCOLOR_STATIC);
    if (!IsWindow(control)) return;
    RECT client;
    GetClientRect(control, &client);
    FillRect(dc, &client, brush);
    char text[kMaxWindowText];
    GetWindowText(control, text, sizeof text);
    if ((style & kStaticTypeMask) == SS_ICON) {
        HICON icon = LoadIcon(HINSTANCE{GetWindowWord(control, GWW_HINSTANCE)}, text);
        if (icon != HICON{}) DrawIcon(dc, 0, 0, icon);
        return;
    }
    if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SelectObject(dc, ControlFont(control));
    DrawText(dc, text, -1, &client, TextFormat(style));
}

// Rectangles and frames keep their own colours whatever the parent answers
// to WM_CTLCOLOR, so that a parent answering only for its labels (and
// leaving the rest to the default white brush) still gets its black frames.
// A frame leaves its inside alone: the controls it surrounds show through.
void PaintShape(HWND control, HDC dc, DWORD type) {
    RECT client;
    GetClientRect(control, &client);
    switch (type) {
        case SS_BLACKRECT: FillRect(dc, &client, HBRUSH{COLOR_WINDOWFRAME + 1}); break;
        case SS_GRAYRECT: FillRect(dc, &client, HBRUSH{COLOR_BACKGROUND + 1}); break;
        case SS_WHITERECT: FillRect(dc, &client, HBRUSH{COLOR_WINDOW + 1}); break;
        case SS_BLACKFRAME: FrameRect(dc, &client, HBRUSH{COLOR_WINDOWFRAME + 1}); break;
        default: break;
    }
}

void PaintStatic(HWND control) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    if (dc == HDC{}) return;
    DWORD style = StyleOf(control);
    DWORD type = style & kStaticTypeMask;
    if (type <= SS_ICON) PaintLabel(control, dc, style);
    else PaintShape(control, dc, type);
    EndPaint(control, &paint);
}

LRESULT StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: PaintStatic(control); return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills what it needs
        case WM_SETTEXT: {
            LRESULT result = DefWindowProc(control, message, wParam, lParam);
            InvalidateRect(control, nullptr, FALSE);
            return result;
        }
        case WM_ENABLE: InvalidateRect(control, nullptr, FALSE); return 0;
        case WM_SETFONT:
            SetControlFont(control, HFONT{wParam});
            if (LOWORD(static_cast<DWORD>(lParam)) != 0) InvalidateRect(control, nullptr, FALSE);
            return 0;
        case WM_GETFONT: return FontAnswer(control);
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_NCHITTEST: return HTTRANSPARENT;  // the mouse goes to what lies beneath
        default: return DefWindowProc(control, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() {
    WNDCLASS info{};
    info.procedure = StaticProc;
    info.cursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    info.className = kStaticClass;
    RegisterClass(&info);
}

}  // namespace platform
