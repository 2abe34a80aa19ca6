// Controls at several scale factors: their squares and bars grow with the
// factor and their lines stay whole pixels, never thinner than one.
#include <gtest/gtest.h>

#include "platform/metrics.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
namespace headless = platform::headless;

uint32_t PixelOf(int clientX, int clientY) { return headless::ScreenPixel(100 + clientX, 100 + clientY) & 0xFFFFFF; }

// How many pixels from x on along row y are black.
int BlackRun(int x, int y, bool down = false) {
    int run = 0;
    while (run < 200 && PixelOf(down ? x : x + run, down ? y + run : y) == 0) ++run;
    return run;
}

struct ScaleCase {
    double factor;
    int line;  // a hair line's width
    int box;   // a check box's square
    int bar;   // a list box's scroll bar
};

class ScaledControlsTest : public ControlFixture, public ::testing::WithParamInterface<ScaleCase> {
protected:
    void SetUp() override {
        platform::SetScaleFactor(GetParam().factor);
        ControlFixture::SetUp();
    }
    void TearDown() override {
        ControlFixture::TearDown();
        platform::SetScaleFactor(1);
    }
};

TEST_P(ScaledControlsTest, CheckBoxSquareAndFrame) {
    const ScaleCase& c = GetParam();
    Make(kButtonClass, "", BS_AUTOCHECKBOX, 10, 10, 150, 60);
    Run();
    int top = 10 + (60 - c.box) / 2;
    EXPECT_EQ(BlackRun(10, top), c.box);               // the top edge spans the square
    EXPECT_EQ(BlackRun(10, top, true), c.box);         // and so does the left one
    EXPECT_EQ(BlackRun(10, top + c.box / 2), c.line);  // a frame of the line's width, white inside
    EXPECT_EQ(PixelOf(10 + c.line, top + c.box / 2), 0xFFFFFFu);
}

TEST_P(ScaledControlsTest, PushButtonOutline) {
    const ScaleCase& c = GetParam();
    Make(kButtonClass, "", BS_PUSHBUTTON, 10, 10, 100, 40);
    Run();
    EXPECT_EQ(BlackRun(10, 30), c.line);        // the left side, across
    EXPECT_EQ(BlackRun(60, 10, true), c.line);  // the top, down
}

TEST_P(ScaledControlsTest, ListBoxScrollBarWidth) {
    HWND list = Make(kListBoxClass, "", WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 200);
    for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer("row"));
    Run();
    HWND bar = GetWindow(list, GW_CHILD);
    ASSERT_NE(bar, HWND{});
    RECT rect{};
    GetWindowRect(bar, &rect);
    EXPECT_EQ(rect.right - rect.left, GetParam().bar);
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledControlsTest,
                         ::testing::Values(ScaleCase{1, 1, 12, 17}, ScaleCase{0.5, 1, 6, 9}, ScaleCase{1.5, 2, 18, 26},
                                           ScaleCase{2, 2, 24, 34}),
                         [](const ::testing::TestParamInfo<ScaleCase>& tested) {
                             return "Times" + std::to_string(static_cast<int>(tested.param.factor * 100));
                         });

}  // namespace
