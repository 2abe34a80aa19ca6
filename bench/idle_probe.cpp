// An idle program for the wake-up measurement: one caption window with a
// one-second timer on the headless display in real time, for the number of
// seconds given (default 60). bench/idle_wakeups.sh runs it and reads how
// often the kernel woke it.
#include <cstdlib>

#include "platform/display/display_driver.h"
#include "platform/windows.h"

namespace {

int ticksLeft = 60;

LRESULT IdleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        HDC dc = GetWindowDC(window);
        TextOut(dc, 0, 0, " 09:05:07 ", 10);
        ReleaseDC(window, dc);
        if (--ticksLeft == 0) DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) ticksLeft = std::atoi(argv[1]);
    platform::SelectDisplayDriver("headless");
    WNDCLASS windowClass{};
    windowClass.procedure = IdleProc;
    windowClass.className = "IdleProbe";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, "IdleProbe", "idle", WS_POPUP | WS_CAPTION, 0, 0, 120, 18, HWND{}, 0, HINSTANCE{},
                                 0);
    ShowWindow(window, SW_RESTORE);
    SetTimer(window, 1, 1000, nullptr);
    MSG message;
    while (GetMessage(&message, HWND{}, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}
