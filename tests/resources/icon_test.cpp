// The DEVEZAR icon as the clock loads it, found by name in any case, 32 x 32,
// and its 16 x 16 drawing for the icon theme: both drawn only in the classic
// sixteen colours on a transparent ground, and recognisably the watch (white dial, hour marks on both axes, blue hands,
// red case, dark grey shadow) rather than a blank or off-palette picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"
#include "platform/windows.h"
#include "resources/icon.h"
#include "resources/resources.h"
#include "state/app_state.h"

namespace {

using platform::Pixel;
using platform::PixelFromColor;

constexpr int kSize = 32;
constexpr int kCentre = 15;  // the hub of the hands

constexpr Pixel kWhite = PixelFromColor(RGB(255, 255, 255));
constexpr Pixel kRed = PixelFromColor(RGB(255, 0, 0));
constexpr Pixel kDarkRed = PixelFromColor(RGB(128, 0, 0));
constexpr Pixel kBlue = PixelFromColor(RGB(0, 0, 255));
constexpr Pixel kDarkGrey = PixelFromColor(RGB(128, 128, 128));

bool Transparent(Pixel pixel) { return (pixel >> 24) == 0; }

class IconResourceTest : public testing::Test {
protected:
    void SetUp() override { InstallProgramResources(); }
    void TearDown() override { platform::SetResourceTable(nullptr); }

    // The loaded icon's pixels; fails the test when the icon is missing.
    const Pixel* Pixels() {
        HICON icon = LoadIcon(HINSTANCE{}, "DevEzar");
        const Pixel* pixels = platform::GetIconPixels(icon);
        EXPECT_NE(pixels, nullptr);
        return pixels;
    }

    // The clock's 32-pixel icon as it loads it, and the 16-pixel drawing of
    // the same watch that the icon theme gets.
    struct Drawing {
        const char* name;
        const Pixel* pixels;
        int size;
        int centre;  // the hub of the hands
        Pixel At(int x, int y) const { return pixels[y * size + x]; }
    };
    std::array<Drawing, 2> Drawings() {
        return {Drawing{"32", Pixels(), kSize, kCentre},
                Drawing{"16", kDevezarSmallIcon.pixels, kDevezarSmallIcon.width, 7}};
    }

    // Walks from the hub in one direction and says whether a dark red mark
    // lies on the way before the dial ends.
    static bool MarkFromCentre(const Drawing& drawing, int stepX, int stepY) {
        for (int x = drawing.centre, y = drawing.centre; x >= 0 && y >= 0 && x < drawing.size && y < drawing.size;
             x += stepX, y += stepY)
            if (drawing.At(x, y) == kDarkRed) return true;
        return false;
    }
};

TEST_F(IconResourceTest, LoadsByNameInAnyCaseAsOne32By32Icon) {
    HICON first = LoadIcon(HINSTANCE{}, "DevEzar");
    ASSERT_NE(first, HICON{});
    for (const char* name : {"DevEzar", "devezar", "DEVEZAR"}) {
        SCOPED_TRACE(name);
        HICON icon = LoadIcon(HINSTANCE{}, name);
        EXPECT_EQ(icon, first);
        int width = 0, height = 0;
        ASSERT_TRUE(platform::GetIconSize(icon, &width, &height));
        EXPECT_EQ(width, kSize);
        EXPECT_EQ(height, kSize);
    }
    EXPECT_EQ(LoadIcon(HINSTANCE{}, "DevEzar2"), HICON{});
    EXPECT_EQ(LoadIcon(HINSTANCE{}, "Clock"), HICON{});
}

TEST_F(IconResourceTest, TransparentCornersOpaqueCentreAndOnlyPaletteColours) {
    std::array<Pixel, 16> palette{};
    std::transform(std::begin(Palette16), std::end(Palette16), palette.begin(),
                   [](COLORREF color) { return PixelFromColor(color); });
    ASSERT_EQ(kDevezarSmallIcon.height, kDevezarSmallIcon.width);
    for (const Drawing& drawing : Drawings()) {
        SCOPED_TRACE(drawing.name);
        ASSERT_NE(drawing.pixels, nullptr);
        int last = drawing.size - 1;
        for (auto [x, y] : {std::array{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_TRUE(Transparent(drawing.At(x, y))) << "corner " << x << "," << y;
        for (int y = drawing.centre - 2; y <= drawing.centre + 2; ++y)
            for (int x = drawing.centre - 2; x <= drawing.centre + 2; ++x)
                EXPECT_EQ(drawing.At(x, y) >> 24, 0xFFu) << "centre pixel " << x << "," << y;
        for (int i = 0; i < drawing.size * drawing.size; ++i) {
            Pixel pixel = drawing.pixels[i];
            bool inPalette = std::find(palette.begin(), palette.end(), pixel) != palette.end();
            EXPECT_TRUE(pixel == 0 || inPalette)
                << "pixel " << i % drawing.size << "," << i / drawing.size << " is " << std::hex << pixel;
        }
    }
}

TEST_F(IconResourceTest, ShowsAWatchWithDialMarksHandsCaseAndShadow) {
    for (const Drawing& drawing : Drawings()) {
        SCOPED_TRACE(drawing.name);
        ASSERT_NE(drawing.pixels, nullptr);
        int centre = drawing.centre;
        // Below the hub, where neither hand reaches at ten past ten, is bare dial.
        EXPECT_EQ(drawing.At(centre, centre + 3), kWhite);
        EXPECT_EQ(drawing.At(centre, centre), kBlue) << "the hands meet at the hub";

        EXPECT_TRUE(MarkFromCentre(drawing, 0, -1)) << "no mark at 12";
        EXPECT_TRUE(MarkFromCentre(drawing, 1, 0)) << "no mark at 3";
        EXPECT_TRUE(MarkFromCentre(drawing, 0, 1)) << "no mark at 6";
        EXPECT_TRUE(MarkFromCentre(drawing, -1, 0)) << "no mark at 9";

        int red = 0, blue = 0, darkGrey = 0, shadowUpLeft = 0;
        for (int y = 0; y < drawing.size; ++y) {
            for (int x = 0; x < drawing.size; ++x) {
                Pixel pixel = drawing.At(x, y);
                red += pixel == kRed;
                blue += pixel == kBlue;
                if (pixel == kDarkGrey) {
                    ++darkGrey;
                    shadowUpLeft += x < centre && y < centre;
                }
            }
        }
        EXPECT_GT(red, 0);
        EXPECT_GT(blue, 0);
        EXPECT_GT(darkGrey, 0);
        EXPECT_EQ(shadowUpLeft, 0) << "the shadow falls to the right and below";
    }
}

}  // namespace
