// The clock's text paint runs every second for as long as the clock runs: the
// DC, the colours, the text of cached glyphs and the presentation must not
// touch the heap once the glyphs are cached.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/headless.h"
#include "platform/user/internal.h"
#include "platform/windows.h"
#include "tests/support/counting_allocator.h"

namespace {

LRESULT TickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        HDC dc = GetWindowDC(window);
        SetBkColor(dc, RGB(0, 0, 255));
        SetTextColor(dc, RGB(192, 192, 192));
        TextOut(dc, 0, 0, " Apr 22, Mon, 09:05:07 - 900 Kb 65% ", 36);
        ReleaseDC(window, dc);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(NoAllocation, TicksOfACaptionClockAllocateNothing) {
    platform::headless::Install();
    WNDCLASS windowClass{};
    windowClass.procedure = TickProc;
    windowClass.className = "TickClock";
    ASSERT_TRUE(RegisterClass(&windowClass));
    HWND window = CreateWindowEx(0, "TickClock", "KEZ-Time", WS_POPUP | WS_CAPTION, 0, 0, 300, 18, HWND{}, 0,
                                 HINSTANCE{}, 0);
    ShowWindow(window, SW_RESTORE);
    SetTimer(window, 1, 1000, nullptr);
    // The first ticks cache the glyphs; from then on a minute of ticks,
    // messages, presents and waits of the loop counts no allocation.
    MSG message;
    for (int tick = 0; tick < 3 && GetMessage(&message, HWND{}, 0, 0);) {
        tick += message.message == WM_TIMER;
        DispatchMessage(&message);
    }
    int before = testing_support::AllocationsSoFar();
    int ticks = 0;
    while (ticks < 60 && GetMessage(&message, HWND{}, 0, 0)) {
        ticks += message.message == WM_TIMER;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0);
    DestroyWindow(window);
}

}  // namespace
