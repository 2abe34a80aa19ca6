// A white surface and a DC on it for every GDI test, with helpers that read
// its pixels back. The DC is released, and warnings made quiet again, after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"
#include "platform/system/log.h"

class GdiFixture : public testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 80;

    void SetUp() override {
        platform::SetWarningsQuiet(true);
        surface.Resize(kWidth, kHeight);
        dc = Acquire(0, 0, RECT{0, 0, kWidth, kHeight});
        ASSERT_NE(dc, HDC{});
    }

    void TearDown() override {
        for (HDC held : extraDcs) platform::ReleaseDcHandle(held);
        if (dc != HDC{}) platform::ReleaseDcHandle(dc);
        platform::SetWarningsQuiet(false);
    }

    HDC Acquire(int originX, int originY, RECT clip) {
        return platform::AcquireDc(platform::DcTarget{&surface, originX, originY, clip});
    }

    // A second DC on the surface, released with the fixture.
    HDC AcquireExtra(int originX, int originY, RECT clip) {
        HDC acquired = platform::AcquireDc(platform::DcTarget{&surface, originX, originY, clip});
        if (acquired != HDC{}) extraDcs.push_back(acquired);
        return acquired;
    }

    COLORREF At(int x, int y) const { return platform::ColorFromPixel(surface.Row(y)[x]); }

    void Fill(RECT rect, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }

    // The smallest rectangle around the pixels in `area` that differ from
    // `background`; empty when there are none.
    RECT InkBounds(RECT area, COLORREF background) const {
        RECT ink{32767, 32767, -32768, -32768};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (At(x, y) != background) {
                    ink.left = std::min<int16_t>(ink.left, static_cast<int16_t>(x));
                    ink.top = std::min<int16_t>(ink.top, static_cast<int16_t>(y));
                    ink.right = std::max<int16_t>(ink.right, static_cast<int16_t>(x + 1));
                    ink.bottom = std::max<int16_t>(ink.bottom, static_cast<int16_t>(y + 1));
                }
        if (ink.left > ink.right) return RECT{};
        return ink;
    }

    int CountPixels(RECT area, COLORREF color) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += At(x, y) == color;
        return count;
    }

    platform::Surface surface;
    HDC dc{};
    std::vector<HDC> extraDcs;
};
