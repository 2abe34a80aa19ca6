// DrawText: alignment, line and word breaks, "&" prefixes, tabs, measuring
// and clipping, judged by where the ink lands.
#include <cstring>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Takes its expected positions from the metrics and extents of the selected font, so the tests do
// not depend on fixed pixel sizes of its characters.
class DrawTextTest : public GdiFixture {
protected:
    void SetUp() override {
        GdiFixture::SetUp();
        // The font has to be selected before the metrics are read, as they describe the font
        // currently in the device context.
        SelectObject(dc, GetStockFont(ANSI_VAR_FONT));
        GetTextMetrics(dc, &metrics);
    }

    // The plain width of the whole string, with "&" and tabs counted as ordinary characters.
    int Width(const char* text) { return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text)))); }

    // Starts at the origin, so right and bottom of the result are the text's width and height. The
    // width passed in is where DT_WORDBREAK wraps; the default leaves room for the short texts.
    RECT Measure(const char* text, UINT format, int width = 1000) {
        RECT rect{0, 0, static_cast<int16_t>(width), 0};
        DrawText(dc, text, -1, &rect, format | DT_CALCRECT);
        return rect;
    }

    RECT Ink() const { return InkBounds(RECT{0, 0, kWidth, kHeight}, kWhite); }

    TEXTMETRIC metrics{};
};

TEST_F(DrawTextTest, HorizontalAlignmentPlacesTheInk) {
    // The box is 160 wide, which is the figure used for centring below.
    const RECT box{20, 10, 180, 40};
    int width = Width("Label");
    struct Case {
        UINT format;
        int expectedLeft;
    } cases[] = {
        {DT_LEFT, 20},
        {DT_CENTER, 20 + (160 - width) / 2},
        {DT_RIGHT, 180 - width},
    };
    for (const Case& c : cases) {
        Fill(RECT{0, 0, kWidth, kHeight}, kWhite);
        RECT rect = box;
        // Keeps the cell's background out, so that just the glyphs count as ink.
        SetBkMode(dc, TRANSPARENT);
        EXPECT_EQ(DrawText(dc, "Label", -1, &rect, c.format | DT_SINGLELINE), metrics.height);
        RECT ink = Ink();
        EXPECT_GE(ink.left, c.expectedLeft) << c.format;
        // A glyph need not begin or end exactly at the edge of its cell, so a few pixels are
        // allowed on both sides.
        EXPECT_LE(ink.left, c.expectedLeft + 2) << c.format;
        EXPECT_LE(ink.right, c.expectedLeft + width + 1) << c.format;
        EXPECT_GE(ink.right, c.expectedLeft + width - 3) << c.format;
        EXPECT_GE(ink.top, 10) << c.format;
    }
}

TEST_F(DrawTextTest, VerticalPlacementOfASingleLine) {
    const RECT box{0, 0, 150, 60};
    RECT rect = box;
    // With an opaque dark background the whole text cell counts as ink, so the edges can be
    // compared exactly.
    SetBkColor(dc, RGB(0, 0, 128));
    DrawText(dc, "Mid", -1, &rect, DT_SINGLELINE | DT_VCENTER);
    RECT ink = Ink();  // the opaque cell
    EXPECT_EQ(ink.top, (60 - metrics.height) / 2);
    EXPECT_EQ(ink.bottom - ink.top, metrics.height);

    Fill(box, kWhite);
    rect = box;
    DrawText(dc, "Low", -1, &rect, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
    ink = Ink();
    EXPECT_EQ(ink.bottom, 60);
    EXPECT_EQ(ink.right, 150);
}

TEST_F(DrawTextTest, WordBreakMakesTwoLines) {
    int oneLine = Width("Alarm time");
    // Wide enough for the first word, the blank and one letter, but not for the whole text. The
    // break therefore has to go back to the blank and not split "time".
    int width = Width("Alarm") + Width(" t");  // room for "Alarm" and a little
    ASSERT_LT(width, oneLine);
    RECT rect{0, 0, static_cast<int16_t>(width), 60};
    SetBkMode(dc, TRANSPARENT);
    EXPECT_EQ(DrawText(dc, "Alarm time", -1, &rect, DT_WORDBREAK), 2 * metrics.height);
    EXPECT_NE(InkBounds(RECT{0, 0, kWidth, static_cast<int16_t>(metrics.height)}, kWhite).right, 0);
    RECT second = InkBounds(RECT{0, static_cast<int16_t>(metrics.height), kWidth, kHeight}, kWhite);
    EXPECT_FALSE(IsRectEmpty(&second));
    EXPECT_LE(second.right, Width("time") + 1);  // the second line starts at the left, blank dropped

    RECT measured = Measure("Alarm time", DT_WORDBREAK, width);
    EXPECT_EQ(measured.bottom, 2 * metrics.height);
    // The measured width is that of the widest line, "Alarm", without the blank at which the line
    // was broken.
    EXPECT_EQ(measured.right, Width("Alarm"));
}

TEST_F(DrawTextTest, WordLongerThanTheLineIsCut) {
    const char* word = "Supercalifragilistic";
    int width = Width(word) / 3;
    RECT measured = Measure(word, DT_WORDBREAK, width);
    // A third of the width, rounded down, cannot hold the word in fewer than three lines, and
    // whole characters may need more.
    EXPECT_GE(measured.bottom, 3 * metrics.height);
    EXPECT_LE(measured.right, width);
    EXPECT_GT(measured.right, 0);
    // A rectangle narrower than one character still makes progress.
    EXPECT_EQ(Measure("abc", DT_WORDBREAK, 1).bottom, 3 * metrics.height);
}

TEST_F(DrawTextTest, LineFeedsBreakUnlessSingleLine) {
    EXPECT_EQ(Measure("one\ntwo", DT_LEFT).bottom, 2 * metrics.height);
    // Carriage return and line feed together make one break, and the empty line counts: "one",
    // "two", nothing, "four".
    EXPECT_EQ(Measure("one\r\ntwo\n\nfour", DT_LEFT).bottom, 4 * metrics.height);
    EXPECT_EQ(Measure("one\r\ntwo", DT_LEFT).right, Width("two") > Width("one") ? Width("two") : Width("one"));
    EXPECT_EQ(Measure("one\ntwo", DT_SINGLELINE).bottom, metrics.height);
    // An empty text has no lines, not one empty line.
    EXPECT_EQ(Measure("", DT_LEFT).bottom, 0);
}

TEST_F(DrawTextTest, PrefixUnderlinesTheNextCharacter) {
    EXPECT_EQ(Measure("&File", DT_LEFT).right, Width("File"));
    // A doubled "&" stands for one literal "&" and underlines nothing.
    EXPECT_EQ(Measure("A&&B", DT_LEFT).right, Width("A&B"));
    EXPECT_EQ(Measure("&File", DT_NOPREFIX).right, Width("&File"));

    RECT rect{0, 0, 150, 40};
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "&File", -1, &rect, DT_LEFT);
    int underline = metrics.ascent + 1;
    int widthOfF = Width("F");
    // Looks at a single row of pixels below the baseline, as wide as the "F". The underline must
    // fill it without gaps, so the count equals the width.
    EXPECT_EQ(CountPixels(RECT{0, static_cast<int16_t>(underline), static_cast<int16_t>(widthOfF),
                               static_cast<int16_t>(underline + 1)},
                          RGB(0, 0, 0)),
              widthOfF);
    // The same row without the prefix: it must not be solid, which shows that the line came from
    // the "&" and not from the letters.
    Fill(RECT{0, 0, kWidth, kHeight}, kWhite);
    DrawText(dc, "File", -1, &rect, DT_LEFT);
    EXPECT_LT(CountPixels(RECT{0, static_cast<int16_t>(underline), static_cast<int16_t>(widthOfF),
                               static_cast<int16_t>(underline + 1)},
                          RGB(0, 0, 0)),
              widthOfF);
}

TEST_F(DrawTextTest, TabsExpandToStopsOfAverageCharacters) {
    // The default stop is eight average characters. "a" ends before the first stop, so "b" begins
    // exactly there, and two tabs reach the second.
    int stop = 8 * metrics.averageCharWidth;
    EXPECT_EQ(Measure("a\tb", DT_EXPANDTABS).right, stop + Width("b"));
    EXPECT_EQ(Measure("\t\tb", DT_EXPANDTABS).right, 2 * stop + Width("b"));
    // DT_TABSTOP takes the high byte for the stop, so it cannot measure: draw.
    RECT rect{0, 0, kWidth, kHeight};
    SetBkMode(dc, TRANSPARENT);
    // The 3 in the high byte sets stops three average characters apart. The bit of DT_CALCRECT
    // lies in that same byte, so the two cannot be combined.
    DrawText(dc, "\tI", -1, &rect, DT_EXPANDTABS | DT_TABSTOP | (3 << 8));
    RECT ink = Ink();
    EXPECT_GE(ink.left, 3 * metrics.averageCharWidth);
    EXPECT_LE(ink.left, 3 * metrics.averageCharWidth + Width("I"));
    EXPECT_EQ(Measure("a\tb", DT_LEFT).right, Width("a\tb"));  // unexpanded
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
    // A rectangle of one pixel away from the origin: the corner must stay at 5, 7 while right and
    // bottom are moved out to fit the text.
    RECT rect{5, 7, 6, 8};
    int height = DrawText(dc, "Measure me", -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, metrics.height);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.right, 5 + Width("Measure me"));
    EXPECT_EQ(rect.bottom, 7 + metrics.height);
    // All pixels are still white, so measuring left no ink.
    EXPECT_EQ(CountPixels(RECT{0, 0, kWidth, kHeight}, kWhite), kWidth * kHeight);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
    RECT rect{10, 10, 30, 30};
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "A long static text", -1, &rect, DT_LEFT | DT_SINGLELINE);
    RECT ink = Ink();
    EXPECT_LE(ink.right, 30);
    // Ink beyond 20 shows that the text was cut at the edge and not dropped altogether.
    EXPECT_GT(ink.right, 20);

    Fill(RECT{0, 0, kWidth, kHeight}, kWhite);
    DrawText(dc, "A long static text", -1, &rect, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    // The same text and rectangle now run past 40, well outside the right edge at 30.
    EXPECT_GT(Ink().right, 40);
}

}  // namespace
