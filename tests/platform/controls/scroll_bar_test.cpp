// The scroll bar control on the headless display: what its arrows, page
// areas, thumb and keys tell the parent, the auto-repeat of a held arrow on
// virtual time, and the range and position calls.
#include <vector>

#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
using testing_support::Notice;
namespace headless = platform::headless;

// A bar of 200 × 20 at client 10, 10 (screen 110, 110): square arrows of 20,
// a thumb of 20 whose start runs from 19 to 161 along the bar.
constexpr int kLeft = 110;
// Screen y of the bar's centre line, 10 below its top edge at 110.
constexpr int kMiddle = 120;
constexpr int kLength = 200;

// The scroll code fills wParam alone; lParam packs the position in its low word and the bar's
// handle in its high word.
WORD PositionOf(const Notice& notice) { return LOWORD(static_cast<DWORD>(notice.lParam)); }
HWND BarOf(const Notice& notice) { return HWND{HIWORD(static_cast<DWORD>(notice.lParam))}; }

// Tests queue mouse and key input, let Run() deliver it, then compare what the parent was told.
// The notices pile up over a whole test, so a second Run() adds to the codes of the first.
class ScrollBarTest : public ControlFixture {
protected:
    HWND MakeBar(int minimum = 0, int maximum = 15, int position = 8, DWORD style = SBS_HORZ) {
        // One style bit swaps width and height, so both directions share the same corner and
        // length, and the same offsets hold along either axis.
        HWND bar = Make(kScrollBarClass, "", style, 10, 10, style & SBS_VERT ? 20 : kLength,
                        style & SBS_VERT ? kLength : 20, 506);
        // The range goes in before the position, because a position is clamped to the range in
        // force: 1996 only holds once 1900 to 2200 is set.
        SetScrollRange(bar, SB_CTL, minimum, maximum, FALSE);
        SetScrollPos(bar, SB_CTL, position, FALSE);
        return bar;
    }

    std::vector<WPARAM> Codes() const {
        std::vector<WPARAM> codes;
        for (const Notice& notice : notices) codes.push_back(notice.wParam);
        return codes;
    }

    // Offset of the thumb from the bar's start, for the range 0 to 15 only. The division
    // truncates: position 8 gives 19 + 1136 / 15 = 94, position 15 gives 161. Other ranges must
    // work out their own offset.
    static int ThumbStart(int position) { return 19 + position * 142 / 15; }
};

TEST_F(ScrollBarTest, ArrowsSendLineCodesThenEndScroll) {
    HWND bar = MakeBar();
    headless::Click(kLeft + 5, kMiddle);
    headless::Click(kLeft + kLength - 5, kMiddle);
    Run();
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
    for (const Notice& notice : notices) {
        EXPECT_EQ(notice.message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(BarOf(notice), bar);
        // Line codes carry no position; it reads 0 although the bar stands at 8.
        EXPECT_EQ(PositionOf(notice), 0);
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 8);  // moving the thumb is the parent's business
}

TEST_F(ScrollBarTest, PageAreasSendPageCodes) {
    MakeBar();
    // The thumb covers 94 to 114 along the bar, so offsets 74 and 134 fall in the page areas on
    // either side, clear of the arrows that end at 20 and begin at 180.
    headless::Click(kLeft + ThumbStart(8) - 20, kMiddle);
    headless::Click(kLeft + ThumbStart(8) + 40, kMiddle);
    Run();
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_PAGEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksPositionsAndEndsWithThePosition) {
    HWND bar = MakeBar(0, 15, 0);
    int thumbMiddle = kLeft + ThumbStart(0) + 10;
    // The thumb is gripped at its middle and pulled 90 pixels along; the 3 pixels of drift across
    // stay within the bar's height.
    headless::Drag(thumbMiddle, kMiddle, thumbMiddle + 90, kMiddle + 3);
    Run();
    // Keeps the indexes counted back from the end valid, and asks for at least one track before
    // the two closing notices.
    ASSERT_GE(notices.size(), 3u);
    int tracks = 0;
    int last = 0;
    // The last two notices are left out, as they are the final position and the end of the scroll.
    for (size_t i = 0; i + 2 < notices.size(); ++i) {
        EXPECT_EQ(notices[i].wParam, SB_THUMBTRACK);
        EXPECT_GT(PositionOf(notices[i]), last);  // each step a new position, onwards
        last = PositionOf(notices[i]);
        ++tracks;
    }
    EXPECT_EQ(tracks, 4);
    // Pixels turn into positions rounded to the nearest: 90 * 15 / 142 is about 9.5, and adding
    // 71, half the travel, before dividing gives 1421 / 142 = 10.
    int expected = (90 * 15 + 71) / 142;
    EXPECT_EQ(last, expected);
    EXPECT_EQ(notices[notices.size() - 2].wParam, SB_THUMBPOSITION);
    EXPECT_EQ(PositionOf(notices[notices.size() - 2]), expected);
    EXPECT_EQ(notices.back().wParam, SB_ENDSCROLL);
    // The whole drag only reports; without an answer from the parent the stored position is still
    // 0.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBarTest, DraggingPastTheEndStopsAtTheMaximum) {
    MakeBar(1900, 2200, 1996);
    // Start of the thumb in this range: 96 * 142 / 300 = 45, so its middle is at screen x 110 + 19
    // + 45 + 10 = 184. The drag ends at 360, 50 pixels beyond the bar.
    int thumbMiddle = kLeft + 19 + (1996 - 1900) * 142 / 300 + 10;
    headless::Drag(thumbMiddle, kMiddle, kLeft + kLength + 50, kMiddle);
    Run();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[notices.size() - 2].wParam, SB_THUMBPOSITION);
    EXPECT_EQ(PositionOf(notices[notices.size() - 2]), 2200);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsUntilReleased) {
    MakeBar();
    int x = kLeft + kLength - 5;
    headless::MoveMouse(x, kMiddle);
    headless::PressButton(x, kMiddle);
    headless::Wait(300);
    Run();
    // The button is still down when this first Run() returns, so the hold goes on into the next
    // wait.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEDOWN}));  // no repeat before 400 ms
    headless::Wait(700);                                     // repeats at 400 ms, then every 50 ms up to 1000 ms
    headless::ReleaseButton(x, kMiddle);
    Run();
    std::vector<WPARAM> codes = Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
    codes.pop_back();
    // The press gives one step and the repeats from 400 to 1000 ms up to 13 more, so 14 at most;
    // the lower bound leaves room for two fewer.
    EXPECT_GE(codes.size(), 12u);
    EXPECT_LE(codes.size(), 14u);
    for (WPARAM code : codes) EXPECT_EQ(code, SB_LINEDOWN);
}

TEST_F(ScrollBarTest, RepeatPausesWhileThePointerIsOffTheArrow) {
    MakeBar();
    int x = kLeft + 5;
    headless::MoveMouse(x, kMiddle);
    headless::PressButton(x, kMiddle);
    // The pointer leaves before the first repeat is due, and the capture still brings the release
    // to the bar, which closes the scroll with its end code.
    headless::MoveMouse(x, kMiddle + 100);
    headless::Wait(1000);
    headless::ReleaseButton(x, kMiddle + 100);
    Run();
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, DisablingEndsAHeldPress) {
    HWND bar = MakeBar();
    headless::MoveMouse(kLeft + 5, kMiddle);
    headless::PressButton(kLeft + 5, kMiddle);
    Run();
    EnableWindow(bar, FALSE);
    // Checked without another Run(), so the end code and the loss of the capture must come from
    // within EnableWindow itself. The later wait and release may add nothing to these two notices.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(GetCapture(), HWND{});
    headless::Wait(1000);
    headless::ReleaseButton(kLeft + 5, kMiddle);
    Run();
    EXPECT_EQ(notices.size(), 2u);
}

// A parent that takes the capture from its bar while it is told of a line
// step (as a parent that opens something modal does), recording the codes.
std::vector<WPARAM> releasingCodes;
// The capture goes while the bar is still in the middle of reporting its first step, so the bar
// has to notice the loss when the call returns. A plain function has no fixture to write to, hence
// the global list.
LRESULT ReleasingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        releasingCodes.push_back(wParam);
        if (wParam == SB_LINEUP) ReleaseCapture();
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A bar that loses the capture while an arrow is held stops at once: no more
// line steps until the next press, wherever the button is released.
TEST_F(ScrollBarTest, LosingTheCaptureEndsTheTrackingAtOnce) {
    struct Case {
        const char* name;
        bool parentReleases;  // else another window takes the capture after the first step
    };
    const Case cases[] = {{"the parent releases it in WM_HSCROLL", true}, {"another window takes it", false}};
    WNDCLASS parentClass{};
    parentClass.procedure = ReleasingParentProc;
    parentClass.className = "ReleasingParent";
    RegisterClass(&parentClass);
    for (const Case& c : cases) {
        releasingCodes.clear();
        // The extra parent sits at the host's client origin, so the bar lands on the same screen
        // spot in both cases and the same mouse coordinates serve.
        HWND parent = c.parentReleases ? CreateWindow("ReleasingParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100,
                                                      host, 5, HINSTANCE{}, 0)
                                       : host;
        HWND bar = CreateWindow(kScrollBarClass, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, kLength, 20, parent, 506,
                                HINSTANCE{}, 0);
        SetScrollRange(bar, SB_CTL, 0, 15, FALSE);
        SetScrollPos(bar, SB_CTL, 8, FALSE);
        headless::MoveMouse(kLeft + 5, kMiddle);
        headless::PressButton(kLeft + 5, kMiddle);
        Run();
        // Here the first step has already been delivered, so the capture is lost between two
        // repeats rather than during a notice.
        if (!c.parentReleases) SetCapture(host);
        EXPECT_NE(GetCapture(), bar) << c.name;
        headless::Wait(1000);
        // Released well outside the bar, where without the capture the bar does not hear of it;
        // the end code must have come earlier.
        headless::ReleaseButton(kLeft + 200, kMiddle + 100);
        Run();
        std::vector<WPARAM> codes = c.parentReleases ? releasingCodes : Codes();
        EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL})) << c.name;
        // In the second case the host still holds the capture, which would otherwise carry over;
        // the lists are emptied per case for the same reason.
        ReleaseCapture();
        DestroyWindow(bar);
        if (parent != host) DestroyWindow(parent);
        notices.clear();
    }
    UnregisterClass("ReleasingParent", HINSTANCE{});
}

// A parent that moves the thumb as asked, as a colour chooser does.
TEST_F(ScrollBarTest, HeldPageAreaStopsWhenTheThumbReachesThePointer) {
    HWND bar = MakeBar(0, 15, 0);
    // The pointer is at offset 76. At position 4 the thumb covers 56 to 75 and just misses it; at
    // position 5 it covers 66 to 85, so 5 is the first position that ends the paging.
    int x = kLeft + ThumbStart(5) + 10;
    headless::MoveMouse(x, kMiddle);
    headless::PressButton(x, kMiddle);
    // Long enough for up to 14 steps, so stopping at 5 is due to the thumb and not to the release.
    headless::Wait(1000);
    headless::ReleaseButton(x, kMiddle);
    headless::SetIdleStep([] {
        if (headless::ScriptDone()) PostQuitMessage(0);
    });
    size_t seen = 0;
    MSG message;
    // The loop is written out instead of calling Run(), because the thumb has to move between
    // messages, before the next repeat is judged.
    while (GetMessage(&message, HWND{}, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
        // The index outlives each turn of the loop, so a page notice moves the thumb once only.
        for (; seen < notices.size(); ++seen)
            if (notices[seen].wParam == SB_PAGEDOWN) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 1, TRUE);
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);  // the thumb under the pointer ends the paging
    EXPECT_EQ(notices.back().wParam, SB_ENDSCROLL);
}

TEST_F(ScrollBarTest, KeysSendTheirCodesWhenFocused) {
    HWND bar = MakeBar();
    SetFocus(bar);
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    headless::TapKey(VK_RIGHT);
    headless::TapKey(VK_LEFT);
    headless::TapKey(VK_PRIOR);
    headless::TapKey(VK_NEXT);
    headless::TapKey(VK_HOME);
    headless::TapKey(VK_END);
    // A key with no scroll meaning adds no code, not even an end code.
    headless::TapKey('A');
    Run();
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL,
                                            SB_PAGEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL, SB_BOTTOM, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, ClickTakesTheFocusOnlyWithATabStop) {
    HWND bar = MakeBar();
    SetFocus(host);
    headless::Click(kLeft + 5, kMiddle);
    Run();
    EXPECT_EQ(GetFocus(), host);
    HWND stop = Make(kScrollBarClass, "", SBS_HORZ | WS_TABSTOP, 10, 50, kLength, 20, 507);
    // The second bar lies 40 pixels lower, with its centre line at screen y 160.
    headless::Click(kLeft + 5, kMiddle + 40);
    Run();
    EXPECT_EQ(GetFocus(), stop);
    EXPECT_NE(bar, stop);
}

TEST_F(ScrollBarTest, VerticalBarSendsVerticalScroll) {
    HWND bar = MakeBar(0, 15, 8, SBS_VERT);
    // The bar starts at 110 on both axes, so kLeft serves for y too: 305 is inside the down arrow,
    // which runs from 290 to 310.
    headless::Click(kLeft + 10, kLeft + kLength - 5);
    Run();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(notices[0].wParam, SB_LINEDOWN);
    EXPECT_EQ(BarOf(notices[0]), bar);
}

TEST_F(ScrollBarTest, SetScrollPosClampsAndReturnsTheOldPosition) {
    HWND bar = MakeBar(0, 15, 8);
    // The return value is the position before the call, while the new one is cut to the range: 20
    // becomes 15, and -3 becomes 0.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 20, TRUE), 8);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 15);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, -3, FALSE), 15);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    SetScrollRange(bar, SB_CTL, 1900, 2200, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1900);  // a new range pulls the position in
    int minimum = -1, maximum = -1;
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    EXPECT_EQ(minimum, 1900);
    EXPECT_EQ(maximum, 2200);
    SetScrollRange(bar, SB_CTL, 10, 5, TRUE);  // refused
    // Neither a maximum below the minimum nor 40000, more than a signed 16-bit number holds,
    // replaces the range 1900 to 2200.
    SetScrollRange(bar, SB_CTL, 0, 40000, TRUE);
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    EXPECT_EQ(minimum, 1900);
    EXPECT_EQ(maximum, 2200);
}

TEST_F(ScrollBarTest, OnlyScrollBarControlsHavePositions) {
    HWND bar = MakeBar(0, 15, 8);
    // Asking a scroll bar control for a window's own bars answers 0 and leaves its position at 8.
    EXPECT_EQ(SetScrollPos(bar, SB_HORZ, 3, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_VERT), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 8);
    EXPECT_EQ(SetScrollPos(host, SB_CTL, 3, TRUE), 0);
    // Starting from -1 shows that the call writes zeros for a window that is no scroll bar, rather
    // than leaving the variables alone.
    int minimum = -1, maximum = -1;
    GetScrollRange(host, SB_CTL, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
    DestroyWindow(bar);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBarTest, TheThumbIsDrawnAtThePosition) {
    answerColors = true;
    // A light grey trough, so that a white pixel can only mean the thumb's face.
    colorBrush = GetStockBrush(LTGRAY_BRUSH);
    HWND bar = MakeBar(0, 15, 0);
    Run();
    auto Thumb = [](int position) {
        // The thumb's raised face: white just inside its frame.
        return headless::ScreenPixel(kLeft + ThumbStart(position) + 1, kMiddle - 9) & 0xFFFFFF;
    };
    EXPECT_EQ(Thumb(0), 0xFFFFFFu);
    // Taken while the thumb is still at 0, so this is the trough at the far end, to compare with
    // the face drawn there later.
    uint32_t before = Thumb(15);
    SetScrollPos(bar, SB_CTL, 15, TRUE);
    Run();
    EXPECT_EQ(Thumb(15), 0xFFFFFFu);
    EXPECT_NE(before, Thumb(15));
    EXPECT_NE(Thumb(0), 0xFFFFFFu);
}

// A parent that goes away at the first word from its scroll bar.
LRESULT ClosingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        // Destroying the parent takes the bar with it, in the middle of the bar's own notice; the
        // bar must not touch its state once the call returns. The window is gone, so the message
        // is not passed on.
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ScrollBarTest, ParentDestroyedByAScrollIsSurvived) {
    WNDCLASS info{};
    info.procedure = ClosingHostProc;
    info.className = "ClosingScrollHost";
    RegisterClass(&info);
    HWND closing = CreateWindowEx(0, "ClosingScrollHost", "closing", WS_POPUP, 500, 100, 300, 100, HWND{}, 0,
                                  HINSTANCE{}, 0);
    ShowWindow(closing, SW_SHOW);
    HWND bar = CreateWindow(kScrollBarClass, "", WS_CHILD | WS_VISIBLE, 10, 10, kLength, 20, closing, 1, HINSTANCE{},
                            0);
    SetScrollRange(bar, SB_CTL, 0, 15, FALSE);
    // The popup has no caption, so the bar starts at screen 510, 110 and this point is 5 pixels
    // into its first arrow.
    headless::MoveMouse(515, 120);
    headless::PressButton(515, 120);
    // Time enough for repeats, had the held press outlived its window.
    headless::Wait(1000);
    headless::ReleaseButton(515, 120);
    Run();
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(GetCapture(), HWND{});
    UnregisterClass("ClosingScrollHost", HINSTANCE{});
}

}  // namespace
