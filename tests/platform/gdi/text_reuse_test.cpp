// TextOut of a line the surface already shows: only what changed is drawn
// again, and the pixels are those of a full redraw. Each case draws on two
// surfaces, one through the memo and one with the memo forgotten before the
// second TextOut, and compares every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"
#include "platform/system/log.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 40;
constexpr int kTextX = 4;  // DC coordinates; the DC's origin is (3, 5)
constexpr int kTextY = 2;

struct Colors {
    COLORREF text;
    COLORREF background;
};

// A surface filled with a colour that is neither background, and a DC on it.
struct Target {
    explicit Target(RECT clip = RECT{0, 0, kWidth, kHeight}) {
        surface.Resize(kWidth, kHeight);
        dc = platform::AcquireDc(platform::DcTarget{&surface, 3, 5, clip});
        RECT all{-3, -5, kWidth, kHeight};
        HBRUSH brush = CreateSolidBrush(RGB(90, 140, 60));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Target() { platform::ReleaseDcHandle(dc); }

    void Draw(const char* text) { TextOut(dc, kTextX, kTextY, text, static_cast<int>(std::strlen(text))); }
    void Forget() { surface.textMemo.valid = false; }

    platform::Surface surface;
    HDC dc{};
};

// Empty when the surfaces are equal, else where they first differ.
std::string Difference(const platform::Surface& first, const platform::Surface& second) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (first.Row(y)[x] != second.Row(y)[x])
                return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

class TextReuse : public testing::Test {
protected:
    void SetUp() override {
        platform::SetWarningsQuiet(true);
        dialogFont = platform::CreateFontForFace("MS Sans Serif", 8, false);
        ASSERT_NE(dialogFont, HFONT{});
    }
    void TearDown() override {
        DeleteObject(dialogFont);
        platform::SetWarningsQuiet(false);
    }

    HFONT dialogFont{};
};

void Prepare(HDC dc, HFONT font, const Colors& colors) {
    if (font != HFONT{}) SelectObject(dc, font);
    SetTextColor(dc, colors.text);
    SetBkColor(dc, colors.background);
}

std::string Repeated(const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_F(TextReuse, SecondLineHasThePixelsOfAFullRedraw) {
    const std::string longLine = Repeated("i:", 70);
    const std::string longerLine = "1" + longLine.substr(1);
    struct Pair {
        const char* before;
        const char* after;
    } pairs[] = {
        {"09:05:07", "09:05:08"},                                // the seconds
        {"09:05:07", "19:05:07"},                                // the first character
        {"9", "10"},                                             // wider
        {"10", "9"},                                             // narrower
        {"Wednesday 12:34:56", "Mon 1:02"},                      // shorter
        {"12:34", "12:34:56 PM"},                                // longer
        {"Tuesday", "Thursday"},                                 // the same start and end, other middle
        {"09:05:07", "09:05:07"},                                // unchanged
        {"\xC3\x89t\xC3\xA9 12:05", "\xC3\x89t\xC3\xA9 12:06"},  // Été, two-byte characters
        {"\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD"},  // Жизнь, Жизн
        {"\xE2\x82\xAC 5", "\xE2\x82\xAC 6"},                                              // €, three bytes
        {"ab\xFF"
         "cd",
         "ab\xFE"
         "cd"},  // other invalid bytes, the same mark
        {"ab\xFF"
         "cd",
         "ab?cd"},  // an invalid byte replaced
        {"ab\xC3"
         "cd",
         "ab\xC3\xA9"
         "cd"},                                                  // a cut sequence completed
        {"12:05:07 - 1,234 Kb 98%", "12:05:08 - 1,239 Kb 98%"},  // two changes apart
        {"a1b2c3d4e5f6g7h8i9j0k", "a2b3c4d5e6f7g8h9i0j1k"},      // more changes than runs are kept
        {"fjf 1 fjf 2", "fjj 1 fff 3"},                          // overhanging ink beside each change
        {"x 9 yjy 9", "x 8 yjy 8"},                              // unchanged ink between two changes
        {"il 12 li", "li 12 il"},                                // equal widths, moved cells
        {"iWm 5", "mWi 5"},                                      // an equal character in a moved cell
        {"Ete 12:05", "\xC3\x89t\xC3\xA9 12:05"},                // ASCII, then not
        {"\xC3\x89t\xC3\xA9 12:05", "Ete 12:05"},                // and back
        {"ab 12 cd", "ab \xC3"},                                 // a cut sequence at the end of an ASCII line
        {"xjx", "xix"},                                          // j's ink reaches into its neighbour
        {"fff", "ffi"},
        {"Wy 7", "Vy 7"},
        {"f1j f1j", "f2j f3j"},  // figures that change as wide, with neighbours' ink reaching into their cells
        {longLine.c_str(), longerLine.c_str()},  // longer than the memo keeps
    };
    const Colors colorPairs[] = {{RGB(0, 0, 0), RGB(255, 255, 255)}, {RGB(192, 192, 192), RGB(0, 0, 170)}};
    const HFONT fonts[] = {HFONT{}, dialogFont};
    const RECT clips[] = {RECT{0, 0, kWidth, kHeight}, RECT{20, 8, 50, 18}};  // the whole, a part of the line
    for (const Pair& pair : pairs)
        for (HFONT font : fonts)
            for (const Colors& colors : colorPairs)
                for (const RECT& clip : clips) {
                    Target reused(clip), fresh(clip);
                    Prepare(reused.dc, font, colors);
                    Prepare(fresh.dc, font, colors);
                    reused.Draw(pair.before);
                    fresh.Draw(pair.before);
                    reused.Draw(pair.after);
                    fresh.Forget();
                    fresh.Draw(pair.after);
                    EXPECT_EQ(Difference(reused.surface, fresh.surface), "")
                        << pair.before << " -> " << pair.after << (font == HFONT{} ? ", system font" : ", dialog font")
                        << ", clip right " << clip.right;
                }
}

// The memo follows a line through changes of every kind: each line of a
// sequence is what a full redraw gives, ASCII lines after one that is not
// among them.
TEST_F(TextReuse, ASequenceOfLinesKeepsThePixelsOfAFullRedraw) {
    const char* sequences[][4] = {
        {"11:59 Mar", "12:00 M\xC3\xA4r", "12:01 Mar", "11:59 Mar"},
        {"ab 12", "ab 1\xC3\xA9", "ab 13", "ab 12"},
        {"e 05 q", "\xC3\xA9 05 z", "e 05 z", "e 05 q"},  // a shared end after a line that was not ASCII
        {"09:05:07", "09:05:08", "09:05:09", "09:05:10"},
    };
    for (const auto& sequence : sequences) {
        Target reused, fresh;
        for (const char* line : sequence) {
            reused.Draw(line);
            fresh.Forget();
            fresh.Draw(line);
            EXPECT_EQ(Difference(reused.surface, fresh.surface), "") << sequence[0] << " ... " << line;
        }
    }
}

// Whatever else draws on the surface, or changes how the line is drawn,
// between two TextOuts makes the second a full redraw.
TEST_F(TextReuse, AnythingInBetweenMakesAFullRedraw) {
    struct Case {
        const char* name;
        void (*between)(Target& target);
    } cases[] = {
        {"a rectangle over the start",
         [](Target& target) {
             RECT rect{kTextX, kTextY, kTextX + 12, kTextY + 8};
             FillRect(target.dc, &rect, GetStockBrush(BLACK_BRUSH));
         }},
        {"a pixel", [](Target& target) { SetPixel(target.dc, kTextX + 3, kTextY + 6, RGB(255, 0, 0)); }},
        {"an inverted rectangle",
         [](Target& target) {
             RECT rect{kTextX + 2, kTextY + 2, kTextX + 30, kTextY + 6};
             InvertRect(target.dc, &rect);
         }},
        {"a line",
         [](Target& target) {
             MoveTo(target.dc, kTextX, kTextY + 5);
             LineTo(target.dc, kTextX + 40, kTextY + 5);
         }},
        {"DrawText",
         [](Target& target) {
             RECT rect{kTextX, kTextY, kTextX + 30, kTextY + 20};
             DrawText(target.dc, "xx", 2, &rect, DT_LEFT | DT_SINGLELINE);
         }},
        {"a TextOut elsewhere", [](Target& target) { TextOut(target.dc, kTextX, kTextY + 18, "abc", 3); }},
        {"a TextOut one pixel lower", [](Target& target) { TextOut(target.dc, kTextX, kTextY + 1, "09:05:07", 8); }},
        {"another text colour", [](Target& target) { SetTextColor(target.dc, RGB(200, 0, 0)); }},
        {"another background", [](Target& target) { SetBkColor(target.dc, RGB(0, 90, 0)); }},
        {"another font", [](Target& target) { SelectObject(target.dc, GetStockFont(ANSI_VAR_FONT)); }},
        {"transparent mode", [](Target& target) { SetBkMode(target.dc, TRANSPARENT); }},
        {"a surface cut and grown back",
         [](Target& target) {
             target.surface.Resize(kTextX + 20, kHeight);
             target.surface.Resize(kWidth, kHeight);
         }},
    };
    for (const Case& c : cases) {
        Target reused, fresh;
        for (Target* target : {&reused, &fresh}) {
            target->Draw("09:05:07");
            c.between(*target);
        }
        reused.Draw("09:05:08");
        fresh.Forget();
        fresh.Draw("09:05:08");
        EXPECT_EQ(Difference(reused.surface, fresh.surface), "") << c.name;
    }
}

// A line drawn through a narrow clip leaves the rest of its cell undrawn; a
// wider clip afterwards must draw all of it.
TEST_F(TextReuse, WiderClipMakesAFullRedraw) {
    Target reused, fresh;
    for (Target* target : {&reused, &fresh}) {
        HDC narrow = platform::AcquireDc(platform::DcTarget{&target->surface, 3, 5, RECT{0, 0, 30, kHeight}});
        TextOut(narrow, kTextX, kTextY, "09:05:07", 8);
        platform::ReleaseDcHandle(narrow);
    }
    reused.Draw("09:05:08");
    fresh.Forget();
    fresh.Draw("09:05:08");
    EXPECT_EQ(Difference(reused.surface, fresh.surface), "");
}

RECT ChangedPixels(const std::vector<platform::Pixel>& before, const platform::Surface& after) {
    RECT changed{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (before[static_cast<size_t>(y) * kWidth + x] != after.Row(y)[x]) {
                changed.left = std::min<int16_t>(changed.left, static_cast<int16_t>(x));
                changed.top = std::min<int16_t>(changed.top, static_cast<int16_t>(y));
                changed.right = std::max<int16_t>(changed.right, static_cast<int16_t>(x + 1));
                changed.bottom = std::max<int16_t>(changed.bottom, static_cast<int16_t>(y + 1));
            }
    return changed;
}

TEST_F(TextReuse, OnlyTheChangedPartIsDirty) {
    Target target;
    target.Draw("09:05:07");
    int width = LOWORD(GetTextExtent(target.dc, "09:05:07", 8));
    std::vector<platform::Pixel> before = target.surface.pixels;
    target.surface.ClearDirty();
    target.Draw("09:05:08");
    const RECT dirty = target.surface.dirty;
    RECT changed = ChangedPixels(before, target.surface);
    ASSERT_LT(changed.left, changed.right) << "the seconds drew nothing";
    EXPECT_LE(dirty.left, changed.left);
    EXPECT_LE(dirty.top, changed.top);
    EXPECT_GE(dirty.right, changed.right);
    EXPECT_GE(dirty.bottom, changed.bottom);
    EXPECT_LT(dirty.right - dirty.left, width / 2);
    EXPECT_EQ(dirty.right, 3 + kTextX + width);  // the seconds end the line

    target.surface.ClearDirty();
    target.Draw("09:05:08");
    EXPECT_TRUE(IsRectEmpty(&target.surface.dirty)) << "an unchanged line draws nothing";
}

}  // namespace
