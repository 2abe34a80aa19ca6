// Costs of GDI on the clock's per-second path: a 30-character caption drawn
// with the system font through a DC taken and released each time, onto a
// surface of the clock's size; and the measuring that re-sizing does. The
// caption's seconds change every iteration, as they do on screen; the same
// line again and a line drawn afresh each time are measured apart.
#include <benchmark/benchmark.h>

#include <cstdio>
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

// Sixty captions, a second apart.
struct Captions {
    char lines[60][32];
    Captions() {
        for (int second = 0; second < 60; ++second)
            std::snprintf(lines[second], sizeof lines[second], "Mon 12 Jan 2026, 12:34:%02d 100%%", second);
    }
};

const Captions captions;

// Draws caption `index` at `x`: a DC taken, the clock's colours, TextOut.
void DrawCaption(platform::Surface& surface, int index, int x) {
    HDC dc = platform::AcquireDc(platform::DcTarget{&surface, 0, 0, RECT{0, 0, 300, 20}});
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(192, 192, 192));
    TextOut(dc, x, 0, captions.lines[index % 60], 30);
    platform::ReleaseDcHandle(dc);
    surface.ClearDirty();
}

// A tick: the seconds differ from the line drawn before.
void CaptionTextOut(benchmark::State& state) {
    platform::Surface& surface = ClockSurface();
    int index = 0;
    for (auto _ : state) DrawCaption(surface, ++index, 0);
    benchmark::DoNotOptimize(surface.pixels.data());
}
BENCHMARK(CaptionTextOut)->Repetitions(9)->ReportAggregatesOnly(true);

// The line that is already there.
void CaptionTextOutUnchanged(benchmark::State& state) {
    platform::Surface& surface = ClockSurface();
    for (auto _ : state) DrawCaption(surface, 0, 0);
    benchmark::DoNotOptimize(surface.pixels.data());
}
BENCHMARK(CaptionTextOutUnchanged)->Repetitions(9)->ReportAggregatesOnly(true);

// The whole line drawn: one pixel away from the last, so nothing is reused.
void CaptionTextOutWhole(benchmark::State& state) {
    platform::Surface& surface = ClockSurface();
    int index = 0;
    for (auto _ : state) {
        ++index;
        DrawCaption(surface, index, index & 1);
    }
    benchmark::DoNotOptimize(surface.pixels.data());
}
BENCHMARK(CaptionTextOutWhole)->Repetitions(9)->ReportAggregatesOnly(true);

// Default format 1 as a tick draws it: the seconds change, and so do the
// last figures of the free kilobytes, some thousands up or down a second.
struct FormatOneLines {
    char lines[64][48];
    int lengths[64];
    FormatOneLines() {
        for (int tick = 0; tick < 64; ++tick)
            lengths[tick] = std::snprintf(lines[tick], sizeof lines[tick], "Jan 02, Sat, 14:25:%02d - %d Kb 23%%",
                                          tick % 60, 23456789 + (tick * 7919) % 9973);
    }
};

const FormatOneLines formatOne;

// The clock's window fits its line, which is drawn unclipped.
void FormatOneTextOut(benchmark::State& state) {
    platform::Surface surface;
    surface.Resize(400, 40);
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        HDC dc = platform::AcquireDc(platform::DcTarget{&surface, 0, 0, RECT{0, 0, 400, 40}});
        SetBkColor(dc, RGB(0, 0, 255));
        SetTextColor(dc, RGB(192, 192, 192));
        TextOut(dc, 0, 0, formatOne.lines[tick % 64], formatOne.lengths[tick % 64]);
        platform::ReleaseDcHandle(dc);
        surface.ClearDirty();
    }
    benchmark::DoNotOptimize(surface.pixels.data());
}
BENCHMARK(FormatOneTextOut)->Repetitions(9)->ReportAggregatesOnly(true);

void CaptionTextExtent(benchmark::State& state) {
    HDC dc = platform::AcquireDc(platform::DcTarget{});
    for (auto _ : state) benchmark::DoNotOptimize(GetTextExtent(dc, kCaption, 30));
    platform::ReleaseDcHandle(dc);
}
BENCHMARK(CaptionTextExtent);

}  // namespace
