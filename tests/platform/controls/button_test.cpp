// The button control on the headless display: clicks, Space, the
// automatic states of check boxes, the check and state messages, and how
// default, pushed, focused and disabled buttons look.
#include <algorithm>
#include <vector>

#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
using testing_support::IsDarkBelow;
using testing_support::kFrameDark;
using testing_support::PixelAt;
namespace headless = platform::headless;

// Both colours read the same with red and blue swapped, so they compare with PixelAt whichever
// order its bytes have.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Right and bottom are exclusive here and in the helpers below: 14, 14, 86, 36 covers 72 by 22
// pixels. Callers keep the area clear of the button's frame, whose dark pixels would be counted
// too.
int CountDark(int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += IsDarkBelow(PixelAt(x, y), kFrameDark);
    return count;
}

// The pixels lie row by row from the top left, so two snapshots of the same area compare with ==,
// and pixel x, y sits at (y - top) * width + (x - left). FocusDrawsADottedRectangle relies on that
// order.
std::vector<uint32_t> Snapshot(int left, int top, int right, int bottom) {
    std::vector<uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
}

// The smallest rectangle around the pixels of an area that `inked` picks;
// empty when it picks none.
struct Bounds {
    // Right and bottom are one past the last picked pixel, so a rectangle that holds something has
    // left < right.
    int left, top, right, bottom;
};

// The predicate gets the same coordinates as the area. A single pick at 20, 15 gives 20, 15, 21,
// 16.
template <typename Picks>
Bounds BoundsOf(int left, int top, int right, int bottom, Picks inked) {
    // Starts inside out, so that the first pick sets all four sides through min and max. With no
    // pick it stays that way, left at the area's right and right at its left, which the tests'
    // left < right assertions catch.
    Bounds bounds{right, bottom, left, top};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (inked(x, y)) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = std::max(bounds.bottom, y + 1);
            }
    return bounds;
}

Bounds InkBounds(int left, int top, int right, int bottom) {
    return BoundsOf(left, top, right, bottom, [](int x, int y) { return IsDarkBelow(PixelAt(x, y), kFrameDark); });
}

uint32_t Grey(int index) { return GetSysColor(index) & 0xFFFFFF; }  // greys read the same either way round

// Two coordinate systems meet in these tests: Make and PixelAt count from the host's client area,
// the mouse calls from the screen, where that area starts at 100, 100. A click at 130, 120 is
// therefore client 30, 20, inside a box made at 10, 10. Painting and input are looked at after
// Run, while the effect of a sent message can be checked at once.
class ButtonTest : public ControlFixture {
protected:
    UINT Check(HWND button) { return static_cast<UINT>(SendMessage(button, BM_GETCHECK, 0, 0)); }
    // The answer combines the check state with the BST_PUSHED and BST_FOCUS bits, so a test that
    // cares about one of them masks it, and a comparison with the whole value also claims that the
    // other bits are clear.
    UINT State(HWND button) { return static_cast<UINT>(SendMessage(button, BM_GETSTATE, 0, 0)); }
};

TEST_F(ButtonTest, AutomaticThreeStateCyclesByClick) {
    HWND box = Make(kButtonClass, "&Beep on hour", BS_AUTO3STATE, 10, 10, 120, 20, 202);
    // The fourth state shows that the cycle starts again after unchecked.
    UINT expected[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED};
    int clicks = 0;
    for (UINT state : expected) {
        headless::Click(130, 120);
        Run();
        EXPECT_EQ(Check(box), state);
        EXPECT_EQ(IsDlgButtonChecked(host, 202), state);
        EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), ++clicks);
    }
    EXPECT_EQ(notices.back().id(), 202);
    // The notice packs the control's handle into the low word of lParam and the notification code
    // into the high word; ClosingHostProc below takes it apart the same way.
    EXPECT_EQ(LOWORD(static_cast<DWORD>(notices.back().lParam)), HandleValue(box));
    EXPECT_EQ(GetFocus(), box);  // a click takes the focus
}

TEST_F(ButtonTest, AutomaticThreeStateCyclesBySpace) {
    HWND box = Make(kButtonClass, "&Beep on hour", BS_AUTO3STATE, 10, 10, 120, 20, 202);
    SetFocus(box);
    UINT expected[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED};
    for (int i = 0; i < 3; ++i) {
        headless::PressKey(VK_SPACE);
        Run();
        // Still i, the number of earlier releases: pressing Space only pushes the box, and the
        // release makes the click.
        EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), i);
        EXPECT_NE(State(box) & BST_PUSHED, 0u);  // down while the key is
        headless::ReleaseKey(VK_SPACE);
        Run();
        EXPECT_EQ(Check(box), expected[i]);
        EXPECT_EQ(State(box) & BST_PUSHED, 0u);
    }
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 3);
}

TEST_F(ButtonTest, AutomaticCheckBoxToggles) {
    HWND box = Make(kButtonClass, "&Always on top", BS_AUTOCHECKBOX, 10, 10, 120, 20, 102);
    headless::Click(120, 120);
    Run();
    EXPECT_EQ(Check(box), BST_CHECKED);
    // The same spot again with no wait between, so a second press that arrives as a double click
    // has to toggle the box as well.
    headless::Click(120, 120);
    Run();
    EXPECT_EQ(Check(box), BST_UNCHECKED);
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 2);
}

// Without an automatic style the click is only reported; ticking the box is left to whoever gets
// the notice.
TEST_F(ButtonTest, PlainCheckBoxLeavesItsStateToTheParent) {
    HWND box = Make(kButtonClass, "Box", BS_CHECKBOX, 10, 10, 120, 20);
    headless::Click(120, 120);
    Run();
    EXPECT_EQ(Check(box), BST_UNCHECKED);
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 1);
}

TEST_F(ButtonTest, ReleaseOutsideIsNoClick) {
    HWND button = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 60, 24, 1);
    headless::MoveMouse(130, 120);
    headless::PressButton(130, 120);
    Run();
    EXPECT_NE(State(button) & BST_PUSHED, 0u);
    // The capture is what lets the button follow the mouse outside its own area, so it must last
    // from the press to the release, even while the button is drawn up.
    EXPECT_EQ(GetCapture(), button);
    headless::MoveMouse(250, 200);
    Run();
    EXPECT_EQ(State(button) & BST_PUSHED, 0u);  // moving out lets it up
    headless::MoveMouse(131, 121);
    Run();
    EXPECT_NE(State(button) & BST_PUSHED, 0u);  // and moving back pushes it again
    headless::MoveMouse(250, 200);
    // The release comes at client 150, 100, outside the button's 10 to 70 by 10 to 34. It must end
    // the capture although it makes no click.
    headless::ReleaseButton(250, 200);
    Run();
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 0);
    EXPECT_EQ(State(button) & BST_PUSHED, 0u);
    EXPECT_EQ(GetCapture(), HWND{});
}

// Run comes only once, after the whole gesture, so the button has to work through the moves in
// order and judge the release by where the mouse is then, not by its having left in between.
TEST_F(ButtonTest, LeavingAndComingBackStillClicks) {
    Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 60, 24, 1);
    headless::MoveMouse(130, 120);
    headless::PressButton(130, 120);
    headless::MoveMouse(250, 200);
    headless::MoveMouse(132, 122);
    headless::ReleaseButton(132, 122);
    Run();
    ASSERT_EQ(Count(WM_COMMAND, BN_CLICKED), 1);
    EXPECT_EQ(notices[0].id(), 1);
}

TEST_F(ButtonTest, DisablingDuringAPressIsNoClick) {
    HWND button = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 60, 24, 1);
    headless::MoveMouse(130, 120);
    headless::PressButton(130, 120);
    Run();
    // Disabling drops the press at once, without a Run. Enabling again before the release must not
    // bring it back, or the release would count as a click.
    EnableWindow(button, FALSE);
    EXPECT_EQ(State(button) & BST_PUSHED, 0u);
    EnableWindow(button, TRUE);
    headless::ReleaseButton(130, 120);
    Run();
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 0);
}

TEST_F(ButtonTest, CheckMessagesAcceptOnlyTheStatesOfTheKind) {
    HWND two = Make(kButtonClass, "Two", BS_CHECKBOX, 10, 10, 100, 20, 1);
    HWND three = Make(kButtonClass, "Three", BS_3STATE, 10, 40, 100, 20, 2);
    HWND push = Make(kButtonClass, "Push", BS_PUSHBUTTON, 10, 70, 100, 20, 3);
    SendMessage(two, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Check(two), BST_CHECKED);
    // A refused state leaves the old one in place instead of clearing it, so the box is still
    // checked. The same holds for the meaningless 7 sent to the three-state box below.
    EXPECT_EQ(SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0), 0);
    EXPECT_EQ(Check(two), BST_CHECKED);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(Check(three), BST_INDETERMINATE);
    EXPECT_EQ(SendMessage(three, BM_SETCHECK, 7, 0), 0);
    EXPECT_EQ(Check(three), BST_INDETERMINATE);
    CheckDlgButton(host, 2, BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(host, 2), BST_UNCHECKED);
    SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Check(push), BST_UNCHECKED);
    // Zero for the whole state: CheckDlgButton cleared the box with id 2, and it is neither pushed
    // nor focused.
    EXPECT_EQ(State(three), BST_UNCHECKED);
    EXPECT_TRUE(notices.empty());  // setting a state is no click
}

// Pushed in, the face loses its raised edges: shadow along its top and
// left, plain face along its bottom and right, and the label one pixel
// further right and down; let go, the button is as it was.
TEST_F(ButtonTest, SetStateDrawsPushedAndGetStateTellsIt) {
    HWND button = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 60, 24);
    Run();
    std::vector<uint32_t> up = Snapshot(10, 10, 70, 34);
    // The area stays three pixels inside the 60 by 24 button on each side (10 + 3 to 70 - 3, 10 +
    // 3 to 34 - 3), so its frame and edges are not taken for label ink.
    Bounds upText = InkBounds(13, 13, 67, 31);
    EXPECT_EQ(PixelAt(11, 11), kWhite);
    EXPECT_EQ(PixelAt(68, 32), Grey(COLOR_BTNSHADOW));
    SendMessage(button, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(State(button), BST_PUSHED);
    Run();
    EXPECT_EQ(PixelAt(11, 11), Grey(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(40, 11), Grey(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(11, 22), Grey(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(68, 32), Grey(COLOR_BTNFACE));
    EXPECT_EQ(PixelAt(68, 20), Grey(COLOR_BTNFACE));
    Bounds pushedText = InkBounds(13, 13, 67, 31);
    // Guards the comparisons below: a label without ink would give left 67 and right 13, and its
    // shift would mean nothing.
    ASSERT_LT(upText.left, upText.right);
    EXPECT_EQ(pushedText.left, upText.left + 1);
    EXPECT_EQ(pushedText.top, upText.top + 1);
    EXPECT_EQ(pushedText.right, upText.right + 1);
    SendMessage(button, BM_SETSTATE, FALSE, 0);
    Run();
    EXPECT_EQ(Snapshot(10, 10, 70, 34), up);
    SetFocus(button);
    EXPECT_EQ(State(button), BST_FOCUS);
}

// BM_CLICK does a whole click within the SendMessage, so no Run is needed: two of them go from
// unchecked through checked to indeterminate. On a disabled box it neither changes the state nor
// notifies.
TEST_F(ButtonTest, ClickMessageChangesAnAutomaticBoxThenNotifies) {
    HWND box = Make(kButtonClass, "Box", BS_AUTO3STATE, 10, 10, 100, 20, 7);
    SendMessage(box, BM_CLICK, 0, 0);
    SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(box), BST_INDETERMINATE);
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 2);
    EnableWindow(box, FALSE);
    SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(box), BST_INDETERMINATE);
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 2);
}

TEST_F(ButtonTest, DefaultButtonHasTheHeavierFrame) {
    HWND plain = Make(kButtonClass, "Cancel", BS_PUSHBUTTON, 10, 10, 64, 24, 2);
    HWND main = Make(kButtonClass, "OK", BS_DEFPUSHBUTTON, 100, 10, 64, 24, 1);
    Run();
    EXPECT_EQ(PixelAt(10, 10), kWhite);  // the corners are cut
    EXPECT_EQ(PixelAt(11, 10), kBlack);
    EXPECT_EQ(PixelAt(10, 11), kBlack);
    EXPECT_EQ(PixelAt(11, 11), kWhite);  // the highlight just inside a one-pixel frame
    EXPECT_EQ(PixelAt(100, 10), kWhite);
    EXPECT_EQ(PixelAt(101, 11), kBlack);  // a second ring of frame
    // The second ring at its far corner: 100 + 64 - 2 across and 10 + 24 - 2 down.
    EXPECT_EQ(PixelAt(162, 32), kBlack);
    EXPECT_EQ(PixelAt(102, 12), kWhite);
    EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(main, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

    // The dialog manager moves the default with BM_SETSTYLE.
    SendMessage(main, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    // The two buttons have now swapped roles, so the pixels that told them apart above must swap
    // colours, and both the dialog code and the style bits must follow.
    SendMessage(plain, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    Run();
    EXPECT_EQ(PixelAt(101, 11), kWhite);
    EXPECT_EQ(PixelAt(11, 11), kBlack);
    EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(main, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
}

// BM_SETSTYLE may move a button between plain and default, but a check box cannot become a push
// button or the reverse; a refused request leaves the style bits as they were.
TEST_F(ButtonTest, SetStyleRefusesOtherKinds) {
    HWND box = Make(kButtonClass, "Box", BS_AUTOCHECKBOX, 10, 10, 100, 20, 1);
    HWND push = Make(kButtonClass, "Push", BS_PUSHBUTTON, 10, 40, 100, 20, 2);
    SendMessage(box, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SendMessage(push, BM_SETSTYLE, BS_AUTO3STATE, TRUE);
    EXPECT_EQ(GetWindowLong(box, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_AUTOCHECKBOX));
    EXPECT_EQ(GetWindowLong(push, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
    EXPECT_EQ(SendMessage(box, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

// The focus is a dotted rectangle around the label: every pixel it changes
// lies on one rectangle's outline and is inverted, every other one along
// its top, and the label's ink lies inside it. Losing the focus takes it away.
TEST_F(ButtonTest, FocusDrawsADottedRectangle) {
    HWND button = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 64, 24);
    Run();
    std::vector<uint32_t> unfocused = Snapshot(10, 10, 74, 34);
    // Finds a pixel in the snapshot, which is 64 wide and starts at 10, 10: 11, 12 is at 2 * 64 +
    // 1 = 129.
    auto before = [&unfocused](int x, int y) { return unfocused[static_cast<size_t>((y - 10) * 64 + (x - 10))]; };
    Bounds text = InkBounds(13, 13, 71, 31);
    SetFocus(button);
    Run();
    auto changed = [&before](int x, int y) { return PixelAt(x, y) != before(x, y); };
    Bounds dots = BoundsOf(10, 10, 74, 34, changed);
    // At least three pixels each way, so that the outline has an inside. If the focus changed
    // nothing, the bounds would be inside out and the test would stop here.
    ASSERT_LT(dots.left + 2, dots.right);
    ASSERT_LT(dots.top + 2, dots.bottom);
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 74; ++x) {
            if (!changed(x, y)) continue;
            bool onOutline = x == dots.left || x == dots.right - 1 || y == dots.top || y == dots.bottom - 1;
            EXPECT_TRUE(onOutline) << x << "," << y;
            // Inverting flips each colour bit, and the mask drops the byte above them: white
            // 0xFFFFFF becomes 0, and 0xC0C0C0 becomes 0x3F3F3F.
            EXPECT_EQ(PixelAt(x, y), ~before(x, y) & 0xFFFFFF) << x << "," << y;
        }
    // The dots are counted from the rectangle's own left edge, so its corner pixel is a dot
    // wherever the rectangle lies.
    for (int x = dots.left; x < dots.right; ++x) EXPECT_EQ(changed(x, dots.top), (x - dots.left) % 2 == 0) << x;
    EXPECT_LT(dots.left, text.left);
    EXPECT_LT(dots.top, text.top);
    EXPECT_GT(dots.right, text.right);
    EXPECT_GT(dots.bottom, text.bottom);
    SetFocus(host);
    Run();
    EXPECT_EQ(Snapshot(10, 10, 74, 34), unfocused);
}

TEST_F(ButtonTest, DisabledButtonHasGreyText) {
    HWND button = Make(kButtonClass, "Cancel", BS_PUSHBUTTON, 10, 10, 80, 30);
    Run();
    // Proves that the area does hold the label's dark ink; without it the zero count for the
    // disabled button would also pass on an empty area.
    EXPECT_GT(CountDark(14, 14, 86, 36), 10);
    EnableWindow(button, FALSE);
    Run();
    EXPECT_EQ(CountDark(14, 14, 86, 36), 0);
    headless::Click(130, 125);
    Run();
    EXPECT_TRUE(notices.empty());
}

TEST_F(ButtonTest, CheckBoxShowsItsStates) {
    // With no label, a difference between the pictures can come only from the box itself. The test
    // asks that the three states look different from one another, not how each looks.
    HWND box = Make(kButtonClass, "", BS_3STATE, 10, 10, 20, 20);
    Run();
    std::vector<uint32_t> clear = Snapshot(10, 10, 30, 30);
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    Run();
    std::vector<uint32_t> ticked = Snapshot(10, 10, 30, 30);
    SendMessage(box, BM_SETCHECK, BST_INDETERMINATE, 0);
    Run();
    std::vector<uint32_t> grey = Snapshot(10, 10, 30, 30);
    EXPECT_NE(clear, ticked);
    EXPECT_NE(ticked, grey);
    EXPECT_NE(clear, grey);
}

TEST_F(ButtonTest, AutomaticRadioButtonsClearTheirGroup) {
    // WS_GROUP starts a group, so first and second belong together and other stands alone. Picking
    // second must clear first and leave other checked.
    HWND first = Make(kButtonClass, "One", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 20, 1);
    HWND second = Make(kButtonClass, "Two", BS_AUTORADIOBUTTON, 10, 40, 100, 20, 2);
    HWND other = Make(kButtonClass, "Other", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 100, 20, 3);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    headless::Click(120, 120);
    Run();
    EXPECT_EQ(Check(first), BST_CHECKED);
    headless::Click(120, 150);
    Run();
    EXPECT_EQ(Check(first), BST_UNCHECKED);
    EXPECT_EQ(Check(second), BST_CHECKED);
    EXPECT_EQ(Check(other), BST_CHECKED);
    EXPECT_EQ(SendMessage(second, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

// A parent that goes away as soon as it hears of a click.
HWND closingHost{};
// Not one of the check states, so it still reads 99 if the parent was never told of the click. It
// is a global because the plain window procedure cannot reach the fixture.
UINT checkWhenNotified = 99;

LRESULT ClosingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
        // Asked before the window goes: destroying it takes the button along, and a destroyed
        // button answers zero, which would look like unchecked.
        checkWhenNotified = static_cast<UINT>(SendMessage(HWND{LOWORD(static_cast<DWORD>(lParam))}, BM_GETCHECK, 0, 0));
        // The notice is sent from within the button's own click handling, so that code returns to
        // a button that no longer exists and must not use its state afterwards.
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ButtonTest, ParentDestroyedByTheClickIsSurvived) {
    WNDCLASS info{};
    info.procedure = ClosingHostProc;
    info.className = "ClosingHost";
    info.background = GetStockBrush(WHITE_BRUSH);
    RegisterClass(&info);
    // A popup has no frame, so its client area starts at screen 500, 100, and the click at 520,
    // 120 lands at 20, 20, inside the box.
    closingHost = CreateWindowEx(0, "ClosingHost", "closing", WS_POPUP, 500, 100, 200, 100, HWND{}, 0, HINSTANCE{}, 0);
    ShowWindow(closingHost, SW_SHOW);
    HWND box = CreateWindow(kButtonClass, "Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 100, 20, closingHost,
                            5, HINSTANCE{}, 0);
    ASSERT_NE(box, HWND{});
    headless::Click(520, 120);
    Run();
    EXPECT_EQ(checkWhenNotified, BST_CHECKED);  // the state changed before the parent heard
    EXPECT_FALSE(IsWindow(box));
    EXPECT_FALSE(IsWindow(closingHost));
    // Both windows are gone by now, so the class is no longer in use, and its name is free for
    // another run of the test.
    UnregisterClass("ClosingHost", HINSTANCE{});
}

TEST_F(ButtonTest, BadHandlesAndMessagesAnswerZero) {
    HWND button = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 60, 24);
    DestroyWindow(button);
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), 0);
    HWND group = Make(kButtonClass, "Group", BS_GROUPBOX, 10, 40, 100, 50);
    // A group box is only decoration: it makes no click even when told to, and its dialog code
    // says static, not button.
    SendMessage(group, BM_CLICK, 0, 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

}  // namespace
