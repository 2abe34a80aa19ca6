// One whole tick of the running clock on the headless display, a second
// after the one before: the timer message dispatched to the clock's procedure (window DC, colours, the
// expansion of default format 1 with its memory and resource queries, the
// text drawn) and the dirty part presented, as the loop does before it waits.
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "app/winmain.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "platform/user/internal.h"
#include "resources/resources.h"

namespace {

benchmark::State* running = nullptr;

void TickWhileMeasured() {
    for (auto _ : *running) {
        platform::AdvanceVirtualTime(1000);  // a second later: the seconds change, as they do
        MSG tick{app.hwndClock, WM_TIMER, ClockTimerId, 0, 0, POINT{}};
        DispatchMessage(&tick);
        platform::PresentDirtySurfaces();
    }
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
