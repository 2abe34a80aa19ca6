// The headless driver knows the windows only from what the driver interface
// tells it. These tests tell it directly, with made-up handles and surfaces,
// so a stacking or composition fault shows without the window layer's own
// bookkeeping to hide it.
#include <gtest/gtest.h>

#include "platform/display/headless.h"

namespace {

using platform::NativeWindow;
using platform::Surface;
namespace headless = platform::headless;

// The top byte is set in all three colours, so none of them equals the 0 that the screen shows
// where no window lies.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

class HeadlessDriverTest : public ::testing::Test {
protected:
    // One made-up window. Its native part points at its own surface, so a Fake must stay where it
    // is while the driver knows it; the fixture keeps them in a fixed array for that reason.
    struct Fake {
        NativeWindow native;
        Surface surface;
    };

    void SetUp() override { headless::Install(200, 100); }

    // Withdraws the windows that are still known to the driver, while their surfaces exist. A test
    // that destroys a window itself clears the handle so that this loop skips it.
    void TearDown() override {
        for (Fake& fake : fakes)
            if (fake.native.window != HWND{}) platform::Display().WindowDestroyed(fake.native.window);
    }

    // A visible window of one colour, told to the driver at the given place.
    Fake& Create(int index, uint16_t handle, RECT rect, uint32_t color, bool topmost, int zIndex) {
        Fake& fake = fakes[index];
        // The surface is exactly as large as the window, so surface and window coordinates differ
        // just by the window's corner.
        fake.surface.Resize(rect.right - rect.left, rect.bottom - rect.top);
        for (uint32_t& pixel : fake.surface.pixels) pixel = color;
        fake.native.window = HWND{handle};
        fake.native.title = index == 0 ? "first" : index == 1 ? "second" : "third";
        fake.native.rect = rect;
        fake.native.visible = true;
        fake.native.topmost = topmost;
        // The place in the whole stack counted from the front, 0 being foremost, with both layers
        // counted together.
        fake.native.zIndex = zIndex;
        fake.native.surface = &fake.surface;
        platform::Display().WindowCreated(fake.native);
        return fake;
    }

    // The dirty rectangle is in surface coordinates, hence the corner at 0, 0 wherever the window
    // stands. It is cleared afterwards so that it does not carry over into a later present of a
    // smaller part.
    static void PresentWhole(Fake& fake) {
        fake.surface.MarkDirty(
            RECT{0, 0, static_cast<int16_t>(fake.surface.width), static_cast<int16_t>(fake.surface.height)});
        platform::Display().Present(fake.native);
        fake.surface.ClearDirty();
    }

    // The handles from front to back, as the driver stacks them.
    static std::vector<uint16_t> Order() {
        std::vector<uint16_t> order;
        for (int i = 0; i < headless::WindowCount(); ++i) order.push_back(HandleValue(headless::WindowAt(i).window));
        return order;
    }

    Fake fakes[3];
};

TEST_F(HeadlessDriverTest, StacksWindowsWhereTheyAreToldAndRaisesWithinTheirLayer) {
    // The stack grows from 11 to 12, 11 and then to 12, 13, 11, since index 1 puts the third
    // window right behind the topmost one.
    Create(0, 11, RECT{0, 0, 10, 10}, kRed, false, 0);
    Create(1, 12, RECT{0, 0, 10, 10}, kBlue, true, 0);
    Create(2, 13, RECT{0, 0, 10, 10}, kGreen, false, 1);
    EXPECT_EQ(Order(), (std::vector<uint16_t>{12, 13, 11}));

    platform::Display().WindowRaised(HWND{11});  // the front of the normal layer, behind the topmost one
    EXPECT_EQ(Order(), (std::vector<uint16_t>{12, 11, 13}));

    fakes[1].native.topmost = false;  // a change of layer says where the window now stands
    // Index 2 is the last of three places, so the window lands behind both others instead of at
    // the front of the normal layer.
    fakes[1].native.zIndex = 2;
    platform::Display().WindowChanged(fakes[1].native);
    EXPECT_EQ(Order(), (std::vector<uint16_t>{11, 13, 12}));
    EXPECT_FALSE(headless::WindowAt(2).topmost);

    platform::Display().WindowDestroyed(HWND{13});
    fakes[2].native.window = HWND{};
    EXPECT_EQ(Order(), (std::vector<uint16_t>{11, 12}));
    EXPECT_EQ(headless::FindWindowByTitle("second"), HWND{12});
    EXPECT_EQ(headless::FindWindowByTitle("third"), HWND{});
}

TEST_F(HeadlessDriverTest, ComposesWhatWasPresentedInStackingOrder) {
    // The windows overlap between 20 and 40 on both axes. The point 10, 10 is in the back window
    // alone, 30, 30 is in both and 50, 50 is in the front window alone.
    Fake& back = Create(0, 21, RECT{0, 0, 40, 40}, kRed, false, 0);
    Fake& front = Create(1, 22, RECT{20, 20, 60, 60}, kBlue, false, 0);

    PresentWhole(back);
    PresentWhole(front);
    EXPECT_EQ(headless::ScreenPixel(10, 10), kRed);
    EXPECT_EQ(headless::ScreenPixel(30, 30), kBlue);

    PresentWhole(back);  // behind the front window it stays hidden
    EXPECT_EQ(headless::ScreenPixel(30, 30), kBlue);

    // No present follows the raise, so the red has to come from what the driver already holds.
    platform::Display().WindowRaised(HWND{21});
    EXPECT_EQ(headless::ScreenPixel(30, 30), kRed) << "a raise exposes the raised window";
    EXPECT_EQ(headless::ScreenPixel(50, 50), kBlue);

    back.native.visible = false;
    // The raise made this window the foremost, and the driver takes the index it is told, so the
    // field must say 0 before the change is passed on.
    back.native.zIndex = 0;
    platform::Display().WindowChanged(back.native);
    EXPECT_EQ(headless::ScreenPixel(30, 30), kBlue) << "hiding exposes what lies behind";
    EXPECT_EQ(headless::ScreenPixel(10, 10), 0u);

    front.native.rect = RECT{100, 0, 140, 40};
    // The hidden window still occupies place 0, which leaves 1 for this one. Its size stays 40 by
    // 40, so it needs no new present.
    front.native.zIndex = 1;
    platform::Display().WindowChanged(front.native);
    EXPECT_EQ(headless::ScreenPixel(50, 50), 0u) << "a move clears the old place";
    EXPECT_EQ(headless::ScreenPixel(110, 10), kBlue);

    platform::Display().WindowDestroyed(HWND{22});
    front.native.window = HWND{};
    EXPECT_EQ(headless::ScreenPixel(110, 10), 0u);
}

TEST_F(HeadlessDriverTest, OnlyTheDirtyPartOfAPresentReachesTheScreen) {
    Fake& window = Create(0, 31, RECT{0, 0, 40, 40}, kRed, false, 0);
    PresentWhole(window);
    // The whole surface turns green but just a corner is marked dirty. At 20, 20 the surface and
    // the screen therefore differ, and the screen must keep the old red.
    for (uint32_t& pixel : window.surface.pixels) pixel = kGreen;
    window.surface.MarkDirty(RECT{0, 0, 10, 10});
    platform::Display().Present(window.native);
    EXPECT_EQ(headless::ScreenPixel(5, 5), kGreen);
    EXPECT_EQ(headless::ScreenPixel(20, 20), kRed);
}

}  // namespace
