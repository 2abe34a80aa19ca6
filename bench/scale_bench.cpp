// The clock's caption line drawn at scale factors 1 and 2: what a
// high-density screen costs the tick (the setup dialog at both factors is in
// setup_bench). The headless display.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/display/headless.h"
#include "platform/metrics.h"
#include "platform/windows.h"

namespace {

double FactorOf(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 100; }

// A second's caption text: a changed line drawn in the system font into a
// window's surface, as the clock's tick does.
void BM_CaptionLineAtScale(benchmark::State& state) {
    platform::headless::Install();
    platform::SetScaleFactor(FactorOf(state));
    WNDCLASS lineClass{};
    lineClass.procedure = DefWindowProc;
    lineClass.className = "CaptionLine";
    RegisterClass(&lineClass);
    HWND window = CreateWindowEx(0, "CaptionLine", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 60, HWND{}, 0, HINSTANCE{}, 0);
    if (window == HWND{}) {
        state.SkipWithError("no window to draw in");
        return;
    }
    char line[] = " Apr 22, Mon, 09:05:07 - 900 Kb 96% ";
    int second = 0;
    for (auto _ : state) {
        line[20] = static_cast<char>('0' + second++ % 10);
        HDC dc = GetWindowDC(window);
        TextOut(dc, 0, 0, line, static_cast<int>(std::strlen(line)));
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
    UnregisterClass("CaptionLine", HINSTANCE{});
    platform::SetScaleFactor(1);
}
BENCHMARK(BM_CaptionLineAtScale)->Arg(100)->Arg(200)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace
