// The static control on the headless display: labels coloured by the
// parent's WM_CTLCOLOR, alignment and word wrap, rectangles and frames that
// keep their own colours, and a control that takes no input.
#include <cstring>

#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
using testing_support::CountColor;
using testing_support::IsDark;
using testing_support::PixelAt;
namespace headless = platform::headless;

// Pixels read from the screen are 0xRRGGBB, while a COLORREF keeps red in its lowest byte.
// RGB(255, 0, 0) is therefore 0x0000FF as a COLORREF and matches kRed on the screen.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kRed = 0xFF0000;

// In the host's client coordinates, with right and bottom exclusive: a control at 10, 10 of 100 by
// 20 is {10, 10, 110, 30}.
struct Area {
    int left, top, right, bottom;
};

// Takes a plain function pointer, and each true result adds one to the count.
int CountWhere(Area area, bool (*test)(uint32_t)) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += test(PixelAt(x, y));
    return count;
}

// The columns where dark pixels start and end.
void DarkColumns(Area area, int* first, int* last) {
    *first = area.right;
    *last = area.left - 1;
    // Looks at every row, so the result is the extent of the whole text and not of one line. An
    // area without dark pixels leaves first at right and last at left - 1, so first is greater
    // than last.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (IsDark(PixelAt(x, y))) {
                if (x < *first) *first = x;
                if (x > *last) *last = x;
            }
}

class StaticTest : public ControlFixture {};

TEST_F(StaticTest, ParentColoursFillTheBackgroundAndDrawTheText) {
    answerColors = true;
    colorBrush = CreateSolidBrush(RGB(0, 128, 0));
    colorText = RGB(255, 0, 0);
    Make(kStaticClass, "Text", SS_CENTER, 10, 10, 100, 20);
    Run();
    EXPECT_EQ(PixelAt(11, 11), kGreen);  // the brush fills the whole control
    EXPECT_EQ(PixelAt(108, 28), kGreen);
    EXPECT_GT(CountColor(10, 10, 110, 30, kRed), 10);     // text in the parent's text colour
    EXPECT_GT(CountColor(10, 10, 110, 30, kYellow), 10);  // on the parent's text background
    EXPECT_EQ(PixelAt(9, 9), kWhite);                     // nothing outside the control
    // The host goes first, because its controls paint with this brush for as long as they exist.
    // The test created the brush, so the test deletes it.
    DestroyWindow(host);
    DeleteObject(colorBrush);
}

TEST_F(StaticTest, WithoutAnswerTheTextIsBlackOnWhite) {
    Make(kStaticClass, "Text", SS_LEFT, 10, 10, 100, 20);
    Run();
    EXPECT_GT(CountWhere({10, 10, 110, 30}, IsDark), 10);
    EXPECT_EQ(PixelAt(108, 28), kWhite);
}

TEST_F(StaticTest, AlignmentPlacesTheText) {
    Make(kStaticClass, "Mm", SS_LEFT, 10, 10, 200, 16, 1);
    Make(kStaticClass, "Mm", SS_CENTER, 10, 40, 200, 16, 2);
    Make(kStaticClass, "Mm", SS_RIGHT, 10, 70, 200, 16, 3);
    Run();
    // Each control spans columns 10 to 209. Left text must start within a few pixels of 10,
    // centred text must have its middle near 110, and right text must end close to 209.
    int first, last;
    DarkColumns({10, 10, 210, 26}, &first, &last);
    EXPECT_LT(first, 14);
    EXPECT_LT(last, 60);
    DarkColumns({10, 40, 210, 56}, &first, &last);
    EXPECT_NEAR((first + last) / 2, 110, 4);
    DarkColumns({10, 70, 210, 86}, &first, &last);
    EXPECT_GT(first, 150);
    EXPECT_GT(last, 204);
}

TEST_F(StaticTest, LongTextWrapsAtWords) {
    Make(kStaticClass, "one two three four five six", SS_LEFT, 10, 10, 60, 80);
    Run();
    // The control was given no font, so the line height is taken from the system font. The area
    // checked below is the third line: with a height of 16 it would be rows 42 to 57. Dark pixels
    // there mean that the text broke at least twice within its 60 pixels.
    TEXTMETRIC metrics{};
    HDC dc = GetDC(host);
    SelectObject(dc, GetStockFont(SYSTEM_FONT));
    GetTextMetrics(dc, &metrics);
    ReleaseDC(host, dc);
    EXPECT_GT(CountWhere({10, 10 + 2 * metrics.height, 70, 10 + 3 * metrics.height}, IsDark), 0);
}

TEST_F(StaticTest, SetTextRepaints) {
    HWND label = Make(kStaticClass, "", SS_LEFT, 10, 10, 100, 20);
    Run();
    // An empty label has no dark pixels, so those counted later can come only from the new text.
    EXPECT_EQ(CountWhere({10, 10, 110, 30}, IsDark), 0);
    SetWindowText(label, "Apr 22 1996");
    Run();
    EXPECT_GT(CountWhere({10, 10, 110, 30}, IsDark), 10);
    char text[32];
    GetWindowText(label, text, sizeof text);
    EXPECT_STREQ(text, "Apr 22 1996");
}

TEST_F(StaticTest, AmpersandUnderlinesUnlessNoPrefix) {
    Make(kStaticClass, "&Text:", SS_LEFT, 10, 10, 100, 20, 1);
    Make(kStaticClass, "&Text:", SS_LEFT | SS_NOPREFIX, 10, 40, 100, 20, 2);
    Make(kStaticClass, "Text:", SS_LEFT, 10, 70, 100, 20, 3);
    Run();
    // The three labels have the same size and font, so their counts of dark pixels can be compared
    // directly.
    int prefixed = CountWhere({10, 10, 110, 30}, IsDark);
    int literal = CountWhere({10, 40, 110, 60}, IsDark);
    int plain = CountWhere({10, 70, 110, 90}, IsDark);
    EXPECT_GT(prefixed, plain);    // the same letters and an underline
    EXPECT_GT(literal, prefixed);  // the ampersand itself is drawn
}

// The preview of a colour choice: a black rectangle with a label inside it,
// where the parent answers colours for the label only and leaves the
// rectangle to the default (white) answer.
TEST_F(StaticTest, BlackRectangleStaysBlackWhateverTheParentAnswers) {
    answerColors = true;
    colorBrush = CreateSolidBrush(RGB(0, 128, 0));
    colorText = RGB(255, 0, 0);
    // The rectangle covers 10 to 89 across and 10 to 33 down, and the label starts 2 pixels inside
    // it. That leaves a black border, so 11, 20 is still the rectangle while 13, 13 is already the
    // label's brush.
    Make(kStaticClass, "", SS_BLACKRECT, 10, 10, 80, 24, 502);
    Make(kStaticClass, "Text", SS_CENTER, 12, 12, 76, 20, 503);
    Run();
    EXPECT_EQ(PixelAt(10, 10), kBlack);
    EXPECT_EQ(PixelAt(89, 33), kBlack);
    EXPECT_EQ(PixelAt(11, 20), kBlack);
    EXPECT_EQ(PixelAt(13, 13), kGreen);
    EXPECT_GT(CountColor(12, 12, 88, 32, kRed), 10);
    DestroyWindow(host);
    DeleteObject(colorBrush);
}

TEST_F(StaticTest, RectanglesAndFramesUseTheirColours) {
    Make(kStaticClass, "", SS_BLACKRECT, 10, 10, 20, 20, 1);
    Make(kStaticClass, "", SS_WHITERECT, 40, 10, 20, 20, 2);
    Make(kStaticClass, "", SS_GRAYRECT, 70, 10, 20, 20, 3);
    Make(kStaticClass, "", SS_BLACKFRAME, 100, 10, 20, 20, 4);
    Run();
    EXPECT_EQ(PixelAt(20, 20), kBlack);
    EXPECT_EQ(PixelAt(50, 20), kWhite);
    // SS_GRAYRECT is compared with the current system colour rather than a fixed grey. Its bytes
    // are put in the screen's order, red highest, before the comparison.
    COLORREF background = GetSysColor(COLOR_BACKGROUND);
    EXPECT_EQ(PixelAt(80, 20),
              static_cast<uint32_t>(GetRValue(background) << 16 | GetGValue(background) << 8 | GetBValue(background)));
    EXPECT_EQ(PixelAt(100, 10), kBlack);
    EXPECT_EQ(PixelAt(119, 29), kBlack);
    EXPECT_EQ(PixelAt(110, 20), kWhite);  // a frame leaves its inside alone
}

TEST_F(StaticTest, FrameLeavesTheControlsInsideItVisible) {
    Make(kStaticClass, "", SS_BLACKFRAME, 10, 10, 100, 30, 1);
    Make(kStaticClass, "", SS_BLACKRECT, 20, 20, 10, 10, 2);
    // The frame encloses the rectangle, so this fails if the frame fills its inside over it. The
    // second point, beside the rectangle, checks that the inside is otherwise still white.
    Run();
    EXPECT_EQ(PixelAt(25, 25), kBlack);
    EXPECT_EQ(PixelAt(50, 25), kWhite);
}

TEST_F(StaticTest, TakesNoFocusAndAnswersStaticDialogCode) {
    HWND label = Make(kStaticClass, "&Formats:", SS_LEFT, 10, 10, 100, 20);
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    SetFocus(host);
    // Screen 120, 115 is client 20, 15, well inside the label, so the focus stays with the host
    // although the click lands on the control.
    headless::Click(120, 115);
    Run();
    EXPECT_EQ(GetFocus(), host);
    EXPECT_TRUE(notices.empty());
}

TEST_F(StaticTest, DisabledTextIsGrey) {
    HWND label = Make(kStaticClass, "Text", SS_LEFT, 10, 10, 100, 20);
    Run();
    // Shows that the text was there to begin with, so the zero below means it is drawn too light
    // for IsDark and not that it was never drawn.
    EXPECT_GT(CountWhere({10, 10, 110, 30}, IsDark), 10);
    EnableWindow(label, FALSE);
    Run();
    EXPECT_EQ(CountWhere({10, 10, 110, 30}, IsDark), 0);
}

TEST_F(StaticTest, FontMessagesKeepTheFont) {
    HWND label = Make(kStaticClass, "Text", SS_LEFT, 10, 10, 100, 20);
    // Zero stands for no font set. After WM_SETFONT the same handle must come back. It is a stock
    // font, so the test has nothing to delete.
    EXPECT_EQ(SendMessage(label, WM_GETFONT, 0, 0), 0);
    HFONT font = GetStockFont(ANSI_VAR_FONT);
    SendMessage(label, WM_SETFONT, HandleValue(font), TRUE);
    EXPECT_EQ(SendMessage(label, WM_GETFONT, 0, 0), HandleValue(font));
}

}  // namespace
