// Fills, frames, inversions, lines, pixels and icons, checked pixel by pixel
// on the surface behind the DC.
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

// A COLORREF keeps red in its low byte, so kRed is 0x000000FF, while a surface pixel has red in
// bits 16 to 23. Compare through At, which converts, and not with raw pixels.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

using Painting = GdiFixture;

// A DC placed at 10, 5 in the surface and clipped to 40 x 30 of it, like a
// child window's.
TEST_F(Painting, FillRectStaysInsideTheClipAndMarksItDirty) {
    HDC child = AcquireExtra(10, 5, RECT{10, 5, 50, 35});
    // Clearing first makes the dirty rectangle checked below the work of this one fill.
    surface.ClearDirty();
    RECT everything{-100, -100, 300, 300};
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_EQ(FillRect(child, &everything, red), 1);
    // The same 1200 pixels are counted inside the clip and on the whole surface, so none was
    // painted outside it.
    EXPECT_EQ(CountPixels(RECT{10, 5, 50, 35}, kRed), 40 * 30);
    EXPECT_EQ(CountPixels(RECT{0, 0, kWidth, kHeight}, kRed), 40 * 30);
    EXPECT_EQ(surface.dirty.left, 10);
    EXPECT_EQ(surface.dirty.top, 5);
    EXPECT_EQ(surface.dirty.right, 50);
    EXPECT_EQ(surface.dirty.bottom, 35);

    RECT corner{0, 0, 2, 3};  // DC coordinates: the child's own corner
    HBRUSH black = CreateSolidBrush(kBlack);
    FillRect(child, &corner, black);
    // The corner 0, 0, 2, 3 is moved by the origin 10, 5 to 10, 5, 12, 8, which is 2 x 3 = 6
    // pixels. The pixel at 12, 5 is the first one to its right and keeps the red.
    EXPECT_EQ(CountPixels(RECT{10, 5, 12, 8}, kBlack), 6);
    EXPECT_EQ(At(12, 5), kRed);
    DeleteObject(red);
    DeleteObject(black);
}

TEST_F(Painting, SystemColourBrushesAndTheNullBrush) {
    RECT rect{0, 0, 10, 10};
    // A system colour index plus one can stand in for a brush handle. The one is added so that
    // index 0 does not become the zero handle.
    EXPECT_EQ(FillRect(dc, &rect, HBRUSH{COLOR_BTNFACE + 1}), 1);
    EXPECT_EQ(At(5, 5), RGB(192, 192, 192));
    // The null brush reports success but paints nothing, so the grey of the fill before it must
    // still be there.
    EXPECT_EQ(FillRect(dc, &rect, GetStockBrush(NULL_BRUSH)), 1);
    EXPECT_EQ(At(5, 5), RGB(192, 192, 192));
    EXPECT_EQ(FillRect(dc, &rect, GetStockBrush(DKGRAY_BRUSH)), 1);
    EXPECT_EQ(At(5, 5), RGB(64, 64, 64));
}

TEST_F(Painting, FrameRectDrawsOnlyTheOutline) {
    RECT rect{10, 10, 20, 16};
    FrameRect(dc, &rect, GetStockBrush(BLACK_BRUSH));
    // The rectangle is 10 x 6: two full rows of 10, and two columns of 4 between them, make 28.
    // Right and bottom are exclusive, so the last pixel is 19, 15.
    EXPECT_EQ(CountPixels(RECT{10, 10, 20, 16}, kBlack), 2 * 10 + 2 * 4);
    EXPECT_EQ(CountPixels(RECT{11, 11, 19, 15}, kBlack), 0);
    EXPECT_EQ(At(19, 15), kBlack);
    EXPECT_EQ(At(20, 15), kWhite);
}

TEST_F(Painting, InvertAndFocusRectangleUndoThemselves) {
    Fill(RECT{0, 0, 100, 40}, RGB(10, 200, 30));
    // One odd pixel inside the rectangle shows that undoing restores each pixel's own value and
    // not just a uniform colour.
    SetPixel(dc, 20, 10, RGB(1, 2, 3));
    std::vector<platform::Pixel> before = surface.pixels;
    RECT rect{5, 5, 45, 25};

    InvertRect(dc, &rect);
    // Each channel becomes 255 less itself: 10, 200, 30 turns into 245, 55, 225.
    EXPECT_EQ(At(6, 6), RGB(245, 55, 225));
    InvertRect(dc, &rect);
    EXPECT_EQ(surface.pixels, before);

    DrawFocusRect(dc, &rect);
    // The inside is 38 x 18 = 684 pixels, less the odd one at 20, 10.
    EXPECT_EQ(CountPixels(RECT{6, 6, 44, 24}, RGB(10, 200, 30)), 38 * 18 - 1);  // inside untouched
    int changedTop = 40 - CountPixels(RECT{5, 5, 45, 6}, RGB(10, 200, 30));
    EXPECT_GE(changedTop, 19);  // dotted: about every other pixel
    EXPECT_LE(changedTop, 21);
    DrawFocusRect(dc, &rect);
    EXPECT_EQ(surface.pixels, before);
}

TEST_F(Painting, LinesExcludeTheirEndAndFollowThePen) {
    MoveTo(dc, 10, 10);
    LineTo(dc, 20, 10);
    // The line covers x from 10 to 19. Its end point is left white, but the current position moves
    // there, so the next line starts by painting 20, 10.
    EXPECT_EQ(CountPixels(RECT{0, 9, kWidth, 12}, kBlack), 10);
    EXPECT_EQ(At(19, 10), kBlack);
    EXPECT_EQ(At(20, 10), kWhite);
    LineTo(dc, 20, 20);  // continues from where the last one ended
    EXPECT_EQ(At(20, 10), kBlack);
    EXPECT_EQ(At(20, 19), kBlack);
    EXPECT_EQ(At(20, 20), kWhite);

    HPEN dotted = CreatePen(PS_DOT, 1, kRed);
    HPEN old = SelectObject(dc, dotted);
    SetBkMode(dc, TRANSPARENT);
    MoveTo(dc, 10, 30);
    LineTo(dc, 30, 30);
    // Of the 20 points every other one is drawn, beginning with the first. In transparent mode the
    // gaps keep what was there.
    EXPECT_EQ(CountPixels(RECT{10, 30, 30, 31}, kRed), 10);
    EXPECT_EQ(At(10, 30), kRed);
    EXPECT_EQ(At(11, 30), kWhite);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kBlack);
    MoveTo(dc, 10, 32);
    LineTo(dc, 30, 32);
    EXPECT_EQ(At(11, 32), kBlack);  // gaps in the background colour

    HPEN wide = CreatePen(PS_SOLID, 3, kRed);
    SelectObject(dc, wide);
    MoveTo(dc, 50, 50);
    LineTo(dc, 60, 50);
    // The points run from x 50 to 59, and a square reaches one pixel to each side, so columns 49
    // to 60 and rows 49 to 51 are covered: 12 x 3 = 36.
    EXPECT_EQ(CountPixels(RECT{40, 45, 70, 55}, kRed), 12 * 3);  // a 3 x 3 square at each point
    EXPECT_EQ(At(55, 49), kRed);
    EXPECT_EQ(At(55, 51), kRed);
    EXPECT_EQ(At(55, 52), kWhite);
    // The old pen goes back first, since a pen still selected in the DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(dotted);
    DeleteObject(wide);
}

TEST_F(Painting, RectangleFillsWithTheBrushInsideThePen) {
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH old = SelectObject(dc, red);
    EXPECT_TRUE(Rectangle(dc, 10, 10, 20, 20));
    // The default black pen takes the border, 4 x 10 - 4 = 36 pixels, and the brush the 8 x 8 = 64
    // inside it.
    EXPECT_EQ(CountPixels(RECT{10, 10, 20, 20}, kBlack), 36);
    EXPECT_EQ(CountPixels(RECT{11, 11, 19, 19}, kRed), 64);
    EXPECT_EQ(At(20, 20), kWhite);
    // With the null pen no border is drawn and the brush reaches the edge, 5 x 5 = 25 pixels.
    SelectObject(dc, GetStockPen(NULL_PEN));
    EXPECT_TRUE(Rectangle(dc, 30, 30, 35, 35));
    EXPECT_EQ(CountPixels(RECT{30, 30, 35, 35}, kRed), 25);
    SelectObject(dc, old);
    DeleteObject(red);
}

TEST_F(Painting, PixelsInsideAndOutsideTheDc) {
    HDC child = AcquireExtra(100, 10, RECT{100, 10, 110, 20});
    EXPECT_EQ(SetPixel(child, 2, 3, kRed), kRed);
    EXPECT_EQ(At(102, 13), kRed);
    EXPECT_EQ(GetPixel(child, 2, 3), kRed);
    // Column 10 is the first past the clip. It lies on the surface at x 110, yet this DC can
    // neither read nor write it.
    EXPECT_EQ(GetPixel(child, 10, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(child, -1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(child, 10, 0, kRed), CLR_INVALID);
    EXPECT_EQ(At(110, 10), kWhite);
}

TEST_F(Painting, IconsBlendByAlpha) {
    // Alpha is the top byte, and the rows run from the top: transparent red and opaque red, then
    // blue at alpha 0x80 and opaque green.
    static const platform::Pixel kPixels[4] = {0x00FF0000u, 0xFFFF0000u, 0x800000FFu, 0xFF00FF00u};
    HICON icon = platform::CreateIconFromPixels(2, 2, kPixels);
    ASSERT_NE(icon, HICON{});
    int width = 0;
    int height = 0;
    EXPECT_TRUE(platform::GetIconSize(icon, &width, &height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_TRUE(DrawIcon(dc, 30, 40, icon));
    EXPECT_EQ(At(30, 40), kWhite);  // transparent
    EXPECT_EQ(At(31, 40), kRed);
    // Blue at alpha 128 over white keeps blue at 255 and leaves red at 255 - 128 = 127. The margin
    // of 1 allows for rounding.
    COLORREF half = At(30, 41);
    EXPECT_EQ(GetBValue(half), 255);
    EXPECT_NEAR(GetRValue(half), 127, 1);
    EXPECT_EQ(At(31, 41), RGB(0, 255, 0));
    EXPECT_TRUE(DeleteObject(AsObject(icon)));
    EXPECT_FALSE(DrawIcon(dc, 30, 40, icon));
    EXPECT_FALSE(platform::GetIconSize(icon, &width, &height));
}

TEST_F(Painting, EdgeOfTwoColours) {
    // White less 1 has red 254, so the light edge can be told from the untouched white surface.
    platform::DrawEdge3d(dc, RECT{10, 10, 20, 20}, kWhite - 1, kBlack);
    EXPECT_EQ(At(10, 10), kWhite - 1);
    EXPECT_EQ(At(10, 18), kWhite - 1);
    EXPECT_EQ(At(18, 10), kWhite - 1);
    // The top right and bottom left corners belong to the second colour, so the first one stops at
    // 18 on both sides.
    EXPECT_EQ(At(19, 10), kBlack);
    EXPECT_EQ(At(10, 19), kBlack);
    EXPECT_EQ(At(19, 19), kBlack);
    EXPECT_EQ(CountPixels(RECT{11, 11, 19, 19}, kWhite), 64);
}

TEST(Rectangles, ClassicHelpers) {
    RECT a;
    RECT b;
    RECT result;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 20, 20);
    EXPECT_TRUE(IntersectRect(&result, &a, &b));
    EXPECT_EQ(result.left, 5);
    EXPECT_EQ(result.right, 10);
    EXPECT_TRUE(UnionRect(&result, &a, &b));
    EXPECT_EQ(result.left, 0);
    EXPECT_EQ(result.bottom, 20);
    SetRect(&b, 10, 0, 20, 10);  // touching is not overlapping
    EXPECT_FALSE(IntersectRect(&result, &a, &b));
    EXPECT_TRUE(IsRectEmpty(&result));
    EXPECT_TRUE(PtInRect(&a, POINT{0, 9}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
    OffsetRect(&a, 3, -2);
    // Worked through, 0, 0, 10, 10 moves to 3, -2, 13, 8, and inflating by 1 and 2 gives 2, -4,
    // 14, 10.
    EXPECT_EQ(a.left, 3);
    EXPECT_EQ(a.top, -2);
    InflateRect(&a, 1, 2);
    EXPECT_EQ(a.right, 14);
    EXPECT_EQ(a.bottom, 10);
    SetRectEmpty(&a);
    EXPECT_TRUE(IsRectEmpty(&a));
    RECT empty{};
    // An empty rectangle adds nothing to a union. If its corner at 0, 0 counted, left would be 0
    // and not 10.
    EXPECT_TRUE(UnionRect(&result, &empty, &b));
    EXPECT_EQ(result.left, 10);
}

}  // namespace
