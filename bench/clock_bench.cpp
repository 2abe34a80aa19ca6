// One whole tick of the running clock on the headless display, a second
// after the one before: the timer message dispatched to the clock's
// procedure (window DC, colours, the expansion of default format 1 with its
// memory and resource queries, the text drawn) and the dirty part presented,
// as the loop does before it waits. The free memory moves by some pages a
// tick, so its kilobytes change as on a desktop, and the seconds change.
#include <benchmark/benchmark.h>

#include "app/winmain.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "platform/user/internal.h"
#include "resources/resources.h"
#include "state/app_state.h"

namespace {

benchmark::State* running = nullptr;

void TickWhileMeasured() {
    int64_t freeMemory = 3'000'000'000;
    for (auto _ : *running) {
        platform::AdvanceVirtualTime(1000);  // a second later: the seconds change, as they do
        freeMemory += freeMemory % 3 == 0 ? 7 * 4096 : -5 * 4096;
        platform::SetFreeMemoryForTesting(freeMemory);
        MSG tick{app.hwndClock, WM_TIMER, ClockTimerId, 0, 0, POINT{}};
        DispatchMessage(&tick);
        platform::PresentDirtySurfaces();
    }
    platform::SetFreeMemoryForTesting(platform::kRealFigure);
    DestroyWindow(app.hwndClock);
}

void BM_ClockTick(benchmark::State& state) {
    char folder[] = "/tmp/devezar-bench-XXXXXX";
    platform::SetProfileFolder(mkdtemp(folder));
    ResetAppState();
    platform::headless::Install();
    InstallProgramResources();
    running = &state;
    platform::headless::SetIdleStep(TickWhileMeasured);
    WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOWNORMAL);
    platform::headless::SetIdleStep(nullptr);
}
BENCHMARK(BM_ClockTick)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace
