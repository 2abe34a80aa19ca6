// The idle program of bench/x11_idle.sh: one caption window on the X11
// display with a one-second timer that paints a clock-like text, for the
// number of seconds given (default 60), at the position given (default
// 100,100). The script measures its wake-ups, CPU time and memory, and how
// soon its first frame is on screen.
//
//   x11_idle_probe [SECONDS] [X,Y]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/display_driver.h"
#include "platform/windows.h"

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 170);
constexpr COLORREF kText = RGB(255, 255, 85);
int ticksLeft = 60;
int ticks = 0;

void Paint(HWND window, bool whole) {
    HDC dc = GetWindowDC(window);
    if (whole) {
        RECT rect{0, 0, 160, 20};
        HBRUSH brush = CreateSolidBrush(kBackground);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    char text[16];
    std::snprintf(text, sizeof text, " 09:%02d:%02d ", ticks / 60 % 60, ticks % 60);
    SetBkColor(dc, kBackground);
    SetTextColor(dc, kText);
    TextOut(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    ReleaseDC(window, dc);
}

LRESULT IdleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCPAINT:
        case WM_ACTIVATE: Paint(window, true); return 0;
        case WM_NCACTIVATE: return TRUE;
        case WM_TIMER:
            ++ticks;
            Paint(window, false);
            if (--ticksLeft <= 0) DestroyWindow(window);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) ticksLeft = std::atoi(argv[1]);
    int x = 100, y = 100;
    if (argc > 2 && std::sscanf(argv[2], "%d,%d", &x, &y) != 2) return 2;
    platform::SelectDisplayDriver("x11");
    WNDCLASS windowClass{};
    windowClass.procedure = IdleProc;
    windowClass.className = "X11IdleProbe";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "X11IdleProbe", "x11 idle probe", WS_POPUP | WS_CAPTION, x, y, 160, 20,
                                 HWND{}, 0, HINSTANCE{}, 0);
    ShowWindow(window, SW_RESTORE);
    UpdateWindow(window);
    SetTimer(window, 1, 1000, nullptr);
    MSG message;
    while (GetMessage(&message, HWND{}, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}
