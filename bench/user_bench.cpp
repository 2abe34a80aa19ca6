// One tick of a caption clock on the headless display: the window DC taken
// and released, the colours set, a 30-character caption drawn with cached
// glyphs, its seconds one on from the last, and the dirty part presented,
// as the message loop does before it waits.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/display/headless.h"
#include "platform/user/internal.h"
#include "platform/windows.h"

namespace {

LRESULT BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

void BM_TextPaintOfACaption(benchmark::State& state) {
    platform::headless::Install();
    WNDCLASS windowClass{};
    windowClass.procedure = BenchProc;
    windowClass.className = "BenchClock";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "BenchClock", "KEZ-Time", WS_POPUP | WS_CAPTION, 0, 0, 260, 18, HWND{},
                                 0, HINSTANCE{}, 0);
    ShowWindow(window, SW_RESTORE);
    UpdateWindow(window);
    char captions[60][32];  // 30 characters and a space
    for (int second = 0; second < 60; ++second)
        std::snprintf(captions[second], sizeof captions[second], " Apr 22, Mon, 09:05:%02d - 900 K ", second);
    int tick = 0;
    for (auto _ : state) {
        HDC dc = GetWindowDC(window);
        SetBkColor(dc, RGB(0, 0, 255));
        SetTextColor(dc, RGB(192, 192, 192));
        TextOut(dc, 0, 0, captions[++tick % 60], 30);
        ReleaseDC(window, dc);
        platform::PresentDirtySurfaces();
    }
    DestroyWindow(window);
    UnregisterClass("BenchClock", HINSTANCE{});
}
BENCHMARK(BM_TextPaintOfACaption)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace
