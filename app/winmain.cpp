// Start-up and the end of a run: the settings, the window class, the names,
// the clock window, the message loop, and the brushes released once each.
//
// The class takes the start-up background brush, as the window class names
// it for its whole life. A later background brush (the colours dialog's)
// replaces it in AppState only; the class keeps its own until the run ends,
// when the class is unregistered first and then every brush is deleted once.
#include <algorithm>

#include "app/clock_window.h"
#include "app/winmain.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

constexpr const char* kClockClass = "TimeKEZ";
constexpr const char* kClockTitle = "KEZ-Time";

bool RegisterClockClass() {
    WNDCLASS windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.procedure = ClockWndProc;
    windowClass.instance = app.hInstance;
    windowClass.icon = LoadIcon(app.hInstance, "DevEzar");
    windowClass.cursor = LoadCursor(HINSTANCE{}, IDC_CROSS);
    windowClass.background = app.backBrush;
    windowClass.className = kClockClass;
    if (!RegisterClass(&windowClass)) return false;
    app.classBrush = app.backBrush;
    return true;
}

HWND CreateClockWindow() {
    // A clock in the caption bar is an accessory, not a task: no task-bar
    // entry, and on every workspace.
    DWORD extendedStyle = WS_EX_TOOLWINDOW | (app.alwaysOnTop != 0 ? WS_EX_TOPMOST : 0);
    return CreateWindowEx(extendedStyle, kClockClass, kClockTitle, WS_POPUP | WS_CAPTION, 0, 0, 0, 0, HWND{}, 0,
                          app.hInstance, 0);
}

// A stored position from a screen that is gone, or a hand-edited one, can
// put the whole clock outside the screen, where no one can drag it back.
// Then it moves to the nearest place where all of it shows; WM_MOVE saves
// that as it saves a drag.
void BringClockOnScreen() {
    RECT rect{};
    GetWindowRect(app.hwndClock, &rect);
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int left = rect.left;
    int top = rect.top;
    if (left + width > 0 && top + height > 0 && left < screenWidth && top < screenHeight) return;
    int x = std::clamp(left, 0, std::max(0, screenWidth - width));
    int y = std::clamp(top, 0, std::max(0, screenHeight - height));
    MoveWindow(app.hwndClock, x, y, width, height, TRUE);
}

WPARAM RunMessageLoop() {
    MSG message{};
    while (GetMessage(&message, HWND{}, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return message.wParam;
}

void ReleaseBrushes() {
    if (app.classBrush != HBRUSH{}) UnregisterClass(kClockClass, app.hInstance);
    if (app.classBrush != HBRUSH{} && app.classBrush != app.backBrush) DeleteObject(app.classBrush);
    DeleteObject(app.backBrush);
    app.classBrush = HBRUSH{};
    app.backBrush = HBRUSH{};
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char*, int) {
    app.hInstance = instance;
    LoadSettings();
    if (previousInstance == HINSTANCE{} && !RegisterClockClass()) return 0;
    LoadNames();
    app.hwndClock = CreateClockWindow();
    if (app.hwndClock == HWND{}) {
        ReleaseBrushes();
        return 0;
    }
    BringClockOnScreen();
    ShowWindow(app.hwndClock, SW_RESTORE);
    UpdateWindow(app.hwndClock);
    WPARAM exitCode = RunMessageLoop();
    ReleaseBrushes();
    return static_cast<int>(exitCode);
}
