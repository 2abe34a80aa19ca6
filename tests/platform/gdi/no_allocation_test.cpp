// The clock draws its caption every second: once the glyphs of a text are
// cached, taking a DC, measuring, drawing the text and releasing the DC must
// not touch the heap. This program counts every allocation made through
// operator new and malloc's usual entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "tests/support/counting_allocator.h"

namespace {

void PaintCaption(platform::Surface& surface, const char* text, int length, HFONT font) {
    HDC dc = platform::AcquireDc(platform::DcTarget{&surface, 0, 0, RECT{0, 0, 300, 20}});
    if (font != HFONT{}) SelectObject(dc, font);
    SetBkColor(dc, RGB(0, 0, 170));
    SetTextColor(dc, RGB(192, 192, 192));
    DWORD extent = GetTextExtent(dc, text, length);
    RECT rect{0, 0, static_cast<int16_t>(LOWORD(extent)), 20};
    FillRect(dc, &rect, GetStockBrush(GRAY_BRUSH));
    TextOut(dc, 0, 0, text, length);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, length, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    platform::ReleaseDcHandle(dc);
}

TEST(NoAllocation, TextOfCachedGlyphsAllocatesNothing) {
    platform::Surface surface;
    surface.Resize(300, 20);
    const char* texts[] = {
        "Mon 12 Jan 2026, 12:34:56",
        "\xC3\x89t\xC3\xA9 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C \xFF\xFE 100%",  // Latin-1, Cyrillic, invalid
        "\xE4\xBA\x8C\xE6\x9C\x88 \xC5\x90 \xF0\x9F\x98\x80",  // 二月 from a fallback face, Ő, a colour emoji
    };
    HFONT dialog = GetStockFont(ANSI_VAR_FONT);
    for (const char* text : texts) {
        PaintCaption(surface, text, static_cast<int>(std::strlen(text)), HFONT{});
        PaintCaption(surface, text, static_cast<int>(std::strlen(text)), dialog);
    }
    int before = testing_support::AllocationsSoFar();
    for (int round = 0; round < 200; ++round)
        for (const char* text : texts) {
            PaintCaption(surface, text, static_cast<int>(std::strlen(text)), HFONT{});
            PaintCaption(surface, text, static_cast<int>(std::strlen(text)), dialog);
        }
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0);
}

}  // namespace
