// Fonts, text extents and TextOut: the two stock fonts' metrics, cells that
// hold every glyph, characters from fallback faces, UTF-8 with invalid
// bytes, opaque and transparent output.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/font.h"
#include "platform/gdi/internal.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

using Text = GdiFixture;

struct Colors {
    COLORREF text;
    COLORREF background;
};

int Width(HDC dc, const char* text) { return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text)))); }

// The system font's em is that of a 16-pixel line; the cell grows by what
// the face's accents and descenders reach beyond it.
TEST_F(Text, StockFontsHaveTheirClassicCells) {
    TEXTMETRIC system{};
    ASSERT_TRUE(GetTextMetrics(dc, &system));
    EXPECT_GE(system.height, 16);
    EXPECT_LE(system.height, 19);
    EXPECT_EQ(system.ascent + system.descent, system.height);
    EXPECT_EQ(HIWORD(GetTextExtent(dc, "X", 1)), system.height);
    EXPECT_EQ(system.averageCharWidth, (Width(dc, kAlphabet) + 26) / 52);

    SelectObject(dc, GetStockFont(ANSI_VAR_FONT));
    TEXTMETRIC dialog{};
    ASSERT_TRUE(GetTextMetrics(dc, &dialog));
    EXPECT_GE(dialog.height, 12);
    EXPECT_LE(dialog.height, 15);
    // The dialog manager's average: the alphabet's width over 52, rounded.
    EXPECT_EQ(dialog.averageCharWidth, (Width(dc, kAlphabet) + 26) / 52);
    EXPECT_GT(dialog.averageCharWidth, 3);
    EXPECT_LT(dialog.averageCharWidth, 9);
    EXPECT_GE(dialog.maxCharWidth, dialog.averageCharWidth);
}

// A cell holds the whole ink of the tallest glyphs, the fallback faces'
// included, so list rows a cell apart never overlap and no accent is cut.
TEST_F(Text, CellsHoldEveryGlyphOfEachFace) {
    const char* const families[] = {"DejaVu Sans", "Liberation Sans"};
    const char32_t tall[] = {U'\u00C1', U'\u00C9', U'\u0150', U'\u0170', U'\u00C5', U'\u00C4', U'\u00D6', U'\u0401',
                             U'\u0419', U'\u00C7', U'g',      U'j',      U'|',      U'_',      U'\u4E8C', U'\u6708'};
    for (const char* family : families)
        for (int points : {8, 10, 14})
            for (bool bold : {false, true}) {
                HFONT font = platform::CreateFontForFace(family, points, bold);
                platform::RealizedFont& realized = platform::FontOf(font);
                ASSERT_STREQ(realized.FamilyName(), family);
                const TEXTMETRIC& metrics = realized.Metrics();
                EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
                int letters = 0;  // the average width, taken before any letter was drawn
                for (const char* letter = kAlphabet; *letter != '\0'; ++letter)
                    letters += realized.GlyphFor(static_cast<unsigned char>(*letter)).advance;
                EXPECT_EQ(metrics.averageCharWidth, (letters + 26) / 52) << family << " " << points << bold;
                for (char32_t codePoint : tall) {
                    const platform::Glyph& glyph = realized.GlyphFor(codePoint);
                    SCOPED_TRACE(testing::Message() << family << " " << points << (bold ? " bold U+" : " U+")
                                                    << std::hex << static_cast<unsigned>(codePoint));
                    EXPECT_GT(glyph.rows, 0);
                    EXPECT_LE(glyph.top, metrics.ascent);
                    EXPECT_LE(glyph.rows - glyph.top, metrics.descent);
                }
                EXPECT_TRUE(DeleteObject(font));
            }
}

// 二月 comes from a face that has it (the default face has no Han): each
// character draws its own ink, not the missing-glyph box, and the extent is
// that of the glyphs drawn.
TEST_F(Text, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
    const char* month = "\xE4\xBA\x8C\xE6\x9C\x88";  // 二月
    const char* missing = "\xF4\x8F\xBF\xBD";        // U+10FFFD, in no face
    int first = Width(dc, "\xE4\xBA\x8C");
    int second = Width(dc, "\xE6\x9C\x88");
    EXPECT_EQ(Width(dc, month), first + second);
    ASSERT_TRUE(TextOut(dc, 0, 0, month, 6));
    ASSERT_TRUE(TextOut(dc, 0, 30, missing, 4));
    ASSERT_TRUE(TextOut(dc, first, 30, missing, 4));
    auto cellInk = [&](int left, int top, int width) {
        std::vector<bool> ink;
        for (int y = top; y < top + 20; ++y)
            for (int x = left; x < left + width; ++x) ink.push_back(At(x, y) != kWhite);
        return ink;
    };
    for (int left : {0, first}) {
        std::vector<bool> ink = cellInk(left, 0, left == 0 ? first : second);
        EXPECT_GT(std::count(ink.begin(), ink.end(), true), 15) << left;
        EXPECT_NE(ink, cellInk(left, 30, left == 0 ? first : second)) << left;
    }
    EXPECT_NE(cellInk(0, 0, std::min(first, second)), cellInk(first, 0, std::min(first, second)));
    EXPECT_GT(first, Width(dc, "n"));  // a Han character is about an em wide
}

// An emoji from the colour face is drawn in its own colours, scaled to the
// line, whatever the text colour.
TEST_F(Text, EmojiDrawInColourWithinTheCell) {
#ifdef _WIN32
    // Colour emoji faces keep their pictures as PNG inside the font, and the
    // Windows build's FreeType is made without libpng.
    GTEST_SKIP() << "FreeType without PNG: no colour bitmap glyphs";
#endif
    const char* smile = "\xF0\x9F\x98\x80";  // U+1F600
    SetTextColor(dc, RGB(0, 0, 0));
    DWORD extent = GetTextExtent(dc, smile, 4);
    int width = LOWORD(extent);
    int height = HIWORD(extent);
    EXPECT_GT(width, height / 2);
    EXPECT_LE(width, 2 * height);
    ASSERT_TRUE(TextOut(dc, 0, 0, smile, 4));
    int yellow = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF color = At(x, y);
            yellow += GetRValue(color) > 200 && GetGValue(color) > 140 && GetBValue(color) < 100;
        }
    EXPECT_GT(yellow, width * height / 4);
    RECT ink = InkBounds(RECT{0, 0, kWidth, kHeight}, kWhite);
    EXPECT_LE(ink.bottom, height);
    EXPECT_LE(ink.right, width + 1);
}

// Fonts made and dropped one after another, more than the realized slots
// hold, each still find the fallback face.
TEST_F(Text, FallbackHoldsForFontsMadeAfterOthersWentAway) {
    for (int points = 6; points < 46; ++points) {
        HFONT font = platform::CreateFontForFace("MS Sans Serif", points, false);
        SelectObject(dc, font);
        int han = Width(dc, "\xE4\xBA\x8C");
        int missing = Width(dc, "\xF4\x8F\xBF\xBD");
        SelectObject(dc, GetStockFont(SYSTEM_FONT));
        EXPECT_TRUE(DeleteObject(font));
        EXPECT_NE(han, missing) << points;
    }
}

TEST_F(Text, SystemFontIsBolderThanTheDialogFontAtTheSameText) {
    int systemWidth = Width(dc, "Monday");
    SelectObject(dc, GetStockFont(ANSI_VAR_FONT));
    EXPECT_GT(systemWidth, Width(dc, "Monday"));
}

TEST_F(Text, ExtentGrowsWithTheText) {
    int height = HIWORD(GetTextExtent(dc, "X", 1));
    EXPECT_EQ(GetTextExtent(dc, "", 0), static_cast<DWORD>(MAKELONG(0, static_cast<WORD>(height))));
    EXPECT_LT(Width(dc, "i"), Width(dc, "iW"));
    EXPECT_LT(Width(dc, "iW"), Width(dc, "iWW"));
    EXPECT_EQ(Width(dc, "abcabc"), 2 * Width(dc, "abc"));
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "abcdef", 3)), Width(dc, "abc"));
}

// Each byte that is not part of a well-formed sequence is one mark.
TEST_F(Text, InvalidBytesDrawOneMarkEach) {
    int mark = Width(dc, "\xFF");
    EXPECT_GT(mark, 0);
    struct Case {
        const char* text;
        int marks;
        const char* rest;
    } cases[] = {
        {"\xFF\xFE", 2, ""},
        {"a\x80"
         "b",
         1, "ab"},
        {"\xC0\xAF", 2, ""},          // overlong
        {"\xE2\x82", 2, ""},          // cut short
        {"\xED\xA0\x80", 3, ""},      // a surrogate
        {"\xF4\x90\x80\x80", 4, ""},  // past U+10FFFF
        {"\xE2\x82"
         "x",
         2, "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Width(dc, c.text), c.marks * mark + Width(dc, c.rest)) << c.text;
    EXPECT_EQ(Width(dc, "\xEF\xBF\xBD"), mark);  // U+FFFD itself
    EXPECT_GT(Width(dc, "\xC3\xA9"), 0);         // é, one character
    EXPECT_LT(Width(dc, "\xC3\xA9"), 2 * mark + 1);
}

TEST_F(Text, CharactersBeyondLatinRender) {
    const char* cyrillic = "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C";  // Жизнь
    EXPECT_GT(Width(dc, cyrillic), 0);
    EXPECT_TRUE(TextOut(dc, 0, 0, cyrillic, static_cast<int>(std::strlen(cyrillic))));
    EXPECT_GT(CountPixels(RECT{0, 0, 100, 16}, RGB(0, 0, 0)), 10);
}

// More distinct characters than the font's cache keeps outside Latin: the
// ones that find it full are rendered afresh each time, with the same result.
TEST_F(Text, CharactersPastTheCacheStillMeasureAndDrawTheSame) {
    std::string text;
    for (char32_t codePoint = 0x400; codePoint < 0x400 + 2 * platform::kOtherGlyphs; ++codePoint) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    int length = static_cast<int>(text.size());
    DWORD first = GetTextExtent(dc, text.c_str(), length);
    EXPECT_EQ(GetTextExtent(dc, text.c_str(), length), first);
    const char* last = text.c_str() + length - 4;  // two characters that found the cache full
    ASSERT_TRUE(TextOut(dc, 0, 0, last, 4));
    std::vector<platform::Pixel> once = surface.pixels;
    EXPECT_LT(CountPixels(RECT{0, 0, kWidth, kHeight}, kWhite), kWidth * kHeight);
    TextOut(dc, 0, 20, text.c_str(), length);
    Fill(RECT{0, 20, kWidth, kHeight}, kWhite);
    TextOut(dc, 0, 0, last, 4);
    EXPECT_EQ(surface.pixels, once);
}

TEST_F(Text, OpaqueTextFillsItsCellWithTheBackground) {
    constexpr COLORREF kBack = RGB(0, 0, 170);
    constexpr COLORREF kInk = RGB(255, 255, 85);
    SetBkColor(dc, kBack);
    SetTextColor(dc, kInk);
    DWORD extent = GetTextExtent(dc, "12:34:56", 8);
    int width = LOWORD(extent);
    int height = HIWORD(extent);
    ASSERT_TRUE(TextOut(dc, 10, 20, "12:34:56", 8));
    RECT cell{10, 20, static_cast<int16_t>(10 + width), static_cast<int16_t>(20 + height)};
    EXPECT_EQ(At(10, 20), kBack);
    EXPECT_EQ(At(10 + width - 1, 20 + height - 1), kBack);
    EXPECT_GT(CountPixels(cell, kInk), 20);
    EXPECT_EQ(CountPixels(cell, kWhite), 0);
    EXPECT_EQ(CountPixels(RECT{0, 0, kWidth, kHeight}, kWhite), kWidth * kHeight - width * height);
    EXPECT_EQ(surface.dirty.left, 10);
    EXPECT_EQ(surface.dirty.bottom, 20 + height);

    // The same text again gives the same pixels, as a clock tick does.
    std::vector<platform::Pixel> first = surface.pixels;
    TextOut(dc, 10, 20, "12:34:56", 8);
    EXPECT_EQ(surface.pixels, first);
}

// Opaque text gives exactly the pixels of its cell filled with the
// background and the glyphs blended onto it, whether a glyph's finished
// pixels are made, taken from the font's store or the store gave way to other
// colours; glyphs whose ink overlaps ("fj", "AV", an accent over a wide
// letter) and a glyph from a fallback face included.
TEST_F(Text, OpaqueTextIsItsBackgroundWithTheGlyphsBlendedOn) {
    const Colors pairs[] = {{RGB(192, 192, 192), RGB(0, 0, 255)}, {RGB(0, 0, 0), RGB(255, 255, 255)},
                            {RGB(255, 255, 85), RGB(0, 0, 170)},  {RGB(128, 128, 128), RGB(192, 192, 192)},
                            {RGB(255, 255, 255), RGB(0, 0, 128)}, {RGB(170, 0, 0), RGB(85, 255, 85)}};
    const char* texts[] = {"12:34:56 fjord AVATAR Tj",
                           "\xC3\x81rp\xC3\xA1"
                           "d \xC5\x90\xC5\xB1 W\xC3\x85",
                           "\xE4\xBA\x8C\xE6\x9C\x88 //jj"};
    HFONT dialog = GetStockFont(ANSI_VAR_FONT);
    for (int round = 0; round < 2; ++round)
        for (HFONT font : {GetStockFont(SYSTEM_FONT), dialog})
            for (const Colors& colors : pairs)
                for (const char* text : texts) {
                    SelectObject(dc, font);
                    SetTextColor(dc, colors.text);
                    SetBkColor(dc, colors.background);
                    int length = static_cast<int>(std::strlen(text));
                    DWORD extent = GetTextExtent(dc, text, length);
                    RECT cell{3, 2, static_cast<int16_t>(3 + LOWORD(extent)), static_cast<int16_t>(2 + HIWORD(extent))};
                    Fill(RECT{0, 0, kWidth, kHeight}, kWhite);
                    SetBkMode(dc, OPAQUE);
                    TextOut(dc, 3, 2, text, length);
                    std::vector<platform::Pixel> opaque = surface.pixels;
                    Fill(RECT{0, 0, kWidth, kHeight}, kWhite);
                    Fill(cell, colors.background);
                    SetBkMode(dc, TRANSPARENT);
                    TextOut(dc, 3, 2, text, length);
                    EXPECT_EQ(opaque, surface.pixels) << text << " round " << round;
                }
    SelectObject(dc, GetStockFont(SYSTEM_FONT));
}

TEST_F(Text, TransparentTextKeepsWhatIsThere) {
    constexpr COLORREF kUnder = RGB(200, 30, 30);
    Fill(RECT{0, 0, kWidth, kHeight}, kUnder);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 255, 0));
    ASSERT_TRUE(TextOut(dc, 0, 0, "Hello", 5));
    int width = Width(dc, "Hello");
    RECT cell{0, 0, static_cast<int16_t>(width), 16};
    EXPECT_EQ(CountPixels(RECT{0, 0, kWidth, kHeight}, RGB(0, 255, 0)), 0);
    EXPECT_EQ(At(0, 0), kUnder);
    EXPECT_GT(CountPixels(cell, kUnder), width * 16 / 2);
    EXPECT_GT(CountPixels(cell, RGB(0, 0, 0)), 10);
}

TEST_F(Text, TextIsClippedToTheDc) {
    HDC clipped = AcquireExtra(0, 0, RECT{0, 0, 12, 8});
    TextOut(clipped, 0, 0, "WWWWWW", 6);
    RECT ink = InkBounds(RECT{0, 0, kWidth, kHeight}, kWhite);
    EXPECT_FALSE(IsRectEmpty(&ink));
    EXPECT_LE(ink.right, 12);
    EXPECT_LE(ink.bottom, 8);
}

TEST_F(Text, DialogFontsByFaceNameAndSize) {
    HFONT helv = platform::CreateFontForFace("Helv", 8, false);
    HFONT large = platform::CreateFontForFace("MS Sans Serif", 12, false);
    HFONT unknown = platform::CreateFontForFace("No Such Face-Name:x", 8, false);
    TEXTMETRIC stock{};
    TEXTMETRIC metrics{};
    SelectObject(dc, GetStockFont(ANSI_VAR_FONT));
    GetTextMetrics(dc, &stock);
    SelectObject(dc, helv);
    GetTextMetrics(dc, &metrics);
    EXPECT_EQ(metrics.height, stock.height);
    EXPECT_EQ(metrics.averageCharWidth, stock.averageCharWidth);
    SelectObject(dc, large);
    GetTextMetrics(dc, &metrics);
    EXPECT_GT(metrics.height, stock.height);
    SelectObject(dc, unknown);  // fontconfig falls back to some face
    EXPECT_GT(Width(dc, "abc"), 0);
    SelectObject(dc, GetStockFont(SYSTEM_FONT));
    for (HFONT font : {helv, large, unknown}) EXPECT_TRUE(DeleteObject(font));
}

// Without any font file text still measures and draws: boxes of the average
// width.
TEST_F(Text, WithoutFontFilesTextDrawsBoxes) {
    platform::IgnoreFontFilesForTesting(true);
    HFONT font = platform::CreateFontForFace("MS Sans Serif", 10, false);
    SelectObject(dc, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    platform::IgnoreFontFilesForTesting(false);
    EXPECT_GT(metrics.averageCharWidth, 0);
    EXPECT_EQ(Width(dc, "ab\xFF"), 3 * metrics.averageCharWidth);
    EXPECT_TRUE(TextOut(dc, 0, 0, "ab", 2));
    EXPECT_GT(CountPixels(RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 0)), 8);
    SelectObject(dc, GetStockFont(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
}

}  // namespace
