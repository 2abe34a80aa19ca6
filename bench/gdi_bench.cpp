// Costs of GDI on the clock's per-second path: a 30-character caption drawn
// with the system font through a DC taken and released each time, onto a
// surface of the clock's size; and the measuring that re-sizing does.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"

namespace {

constexpr const char* kCaption = "Mon 12 Jan 2026, 12:34:56 100%";
static_assert(std::char_traits<char>::length(kCaption) == 30);

platform::Surface& ClockSurface() {
    static platform::Surface surface;
    if (surface.width == 0) surface.Resize(300, 20);
    return surface;
}

void CaptionTextOut(benchmark::State& state) {
    platform::Surface& surface = ClockSurface();
    const platform::DcTarget target{&surface, 0, 0, RECT{0, 0, 300, 20}};
    for (auto _ : state) {
        HDC dc = platform::AcquireDc(target);
        SetBkColor(dc, RGB(0, 0, 255));
        SetTextColor(dc, RGB(192, 192, 192));
        TextOut(dc, 0, 0, kCaption, 30);
        platform::ReleaseDcHandle(dc);
        surface.ClearDirty();
    }
    benchmark::DoNotOptimize(surface.pixels.data());
}
BENCHMARK(CaptionTextOut)->Repetitions(9)->ReportAggregatesOnly(true);

void CaptionTextExtent(benchmark::State& state) {
    HDC dc = platform::AcquireDc(platform::DcTarget{});
    for (auto _ : state) benchmark::DoNotOptimize(GetTextExtent(dc, kCaption, 30));
    platform::ReleaseDcHandle(dc);
}
BENCHMARK(CaptionTextExtent);

}  // namespace
