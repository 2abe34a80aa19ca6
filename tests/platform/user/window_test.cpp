// The window layer on the headless display: a small window procedure that
// paints a line in its caption every second, worked by the scripted user.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/gdi/device_context.h"
#include "platform/system/log.h"
#include "platform/windows.h"
#include "tests/support/temp_folder.h"

namespace {

namespace headless = platform::headless;

// The nested loop test runs a second timer with id 3 on a window that also has this one, so the
// two ids must differ.
constexpr UINT kTickTimer = 7;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What each test window received, by window.
struct Journal {
    HWND window{};
    std::vector<Seen> messages;
    int Count(UINT message) const {
        int count = 0;
        for (const Seen& seen : messages) count += seen.message == message;
        return count;
    }
    // Counts the ticks of one timer only, for a window that runs several.
    int CountTimer(WPARAM id) const {
        int count = 0;
        for (const Seen& seen : messages) count += seen.message == WM_TIMER && seen.wParam == id;
        return count;
    }
};
// The window procedure has no other way to hand its messages to a test, hence a global. SetUp
// empties it for each test.
std::vector<Journal> journals;

// Finds the window's journal or starts an empty one, so messages that arrive before Create has
// returned the handle are kept too. Starting a new journal may move the others in memory: hold a
// returned reference only while no window without a journal can receive a message.
Journal& JournalOf(HWND window) {
    for (Journal& journal : journals)
        if (journal.window == window) return journal;
    journals.push_back(Journal{window, {}});
    return journals.back();
}

// The test clock's caption: blue, with white text, painted in full on
// WM_NCPAINT and as text alone on each tick.
void PaintCaption(HWND window, bool full) {
    HDC dc = GetWindowDC(window);
    RECT rect;
    GetWindowRect(window, &rect);
    if (full) {
        HBRUSH brush = CreateSolidBrush(kBlue);
        // A window DC has its origin at the window's own corner, so the fill runs from 0, 0 to the
        // width and height, not over the screen coordinates that GetWindowRect gives.
        RECT fill{0, 0, static_cast<int16_t>(rect.right - rect.left), static_cast<int16_t>(rect.bottom - rect.top)};
        FillRect(dc, &fill, brush);
        DeleteObject(brush);
    }
    SetBkColor(dc, kBlue);
    SetTextColor(dc, kWhite);
    TextOut(dc, 0, 0, " Monday 22 April, 09:05:07 ", 27);
    ReleaseDC(window, dc);
}

LRESULT TestClockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is stored before it is handled, and the reference is dropped at once, because
    // the handling below may send further messages that come back here and let the journals grow.
    JournalOf(window).messages.push_back(Seen{message, wParam, lParam});
    switch (message) {
        // Both test classes use this procedure, so a TestPlain window ticks every second as well.
        case WM_CREATE: SetTimer(window, kTickTimer, 1000, nullptr); return 0;
        case WM_DESTROY: KillTimer(window, kTickTimer); return 0;
        case WM_NCPAINT: PaintCaption(window, true); return 0;
        case WM_TIMER: PaintCaption(window, false); return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
        // A day of virtual time is ample: the longest script waits 10,001 seconds, under three
        // hours.
        headless::SetTimeLimit(platform::NowMilliseconds() + 24LL * 3600 * 1000);
        journals.clear();
        Register("TestClock", CS_DBLCLKS);
        Register("TestPlain", 0);
    }

    // The windows go before their classes, since a class with a window still open cannot be
    // unregistered. The idle step that RunScript leaves behind is removed as well, or it would
    // post a quit into the loop of a later test.
    void TearDown() override {
        for (int i = headless::WindowCount() - 1; i >= 0; --i) DestroyWindow(headless::WindowAt(i).window);
        UnregisterClass("TestClock", HINSTANCE{});
        UnregisterClass("TestPlain", HINSTANCE{});
        headless::SetIdleStep(nullptr);
    }

    // The two classes differ only in name and style, so a difference in what their windows receive
    // comes from the style.
    static void Register(const char* name, UINT style) {
        WNDCLASS windowClass{};
        windowClass.style = style;
        windowClass.procedure = TestClockProc;
        windowClass.className = name;
        windowClass.cursor = LoadCursor(HINSTANCE{}, IDC_CROSS);
        ASSERT_TRUE(RegisterClass(&windowClass));
    }

    // The size is fixed at 220 by 18, and the tests' coordinates rely on it: a window at 100, 100
    // covers x 100 to 319 and y 100 to 117, so a click at 110, 105 lands on its caption.
    static HWND Create(const char* className, int x, int y, DWORD extendedStyle = 0,
                       DWORD style = WS_POPUP | WS_CAPTION) {
        HWND window = CreateWindowEx(extendedStyle, className, "Test clock", style, x, y, 220, 18, HWND{}, 0,
                                     HINSTANCE{}, 0);
        // ASSERT_NE cannot be used in a function that returns a value, so a failed creation is
        // recorded and the test runs on.
        EXPECT_NE(window, HWND{});
        ShowWindow(window, SW_RESTORE);
        UpdateWindow(window);
        return window;
    }

    // A window at 100,100 that its dialog at 100,200 (220 x 60) keeps
    // disabled, and another window, at 400,300.
    struct Modal {
        HWND owner, dialog, other;
    };
    static Modal DisabledUnderDialog() {
        HWND owner = Create("TestClock", 100, 100);
        HWND dialog = CreateWindowEx(0, "TestPlain", "Dialog", WS_POPUP | WS_CAPTION, 100, 200, 220, 60, owner, 0,
                                     HINSTANCE{}, 0);
        ShowWindow(dialog, SW_SHOW);
        HWND other = Create("TestPlain", 400, 300);
        EnableWindow(owner, FALSE);
        return Modal{owner, dialog, other};
    }

    // Runs the program's message loop until the script is done.
    static void RunScript() {
        // Script steps such as Wait and Click must be queued before this call. Once the loop is
        // idle with the script done, the quit message makes GetMessage return 0 and ends the loop,
        // so a test can queue more steps and run again.
        headless::SetIdleStep([] {
            if (headless::ScriptDone()) PostQuitMessage(0);
        });
        MSG message;
        while (GetMessage(&message, HWND{}, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
};

TEST_F(WindowTest, TimerTicksOncePerSecondOfVirtualTime) {
    HWND window = Create("TestClock", 100, 100);
    headless::Wait(10000);
    RunScript();
    // 10,000 ms at one tick per 1000 ms; after KillTimer, five more seconds must leave the count
    // at 10.
    EXPECT_EQ(JournalOf(window).Count(WM_TIMER), 10);
    KillTimer(window, kTickTimer);
    headless::Wait(5000);
    RunScript();
    EXPECT_EQ(JournalOf(window).Count(WM_TIMER), 10);
}

TEST_F(WindowTest, CaptionDragMovesTheWindowAndEndsWithOneMove) {
    HWND window = Create("TestClock", 100, 100);
    // Drops the messages of creation and showing, so that the counts below belong to the drag
    // alone.
    JournalOf(window).messages.clear();
    headless::Drag(110, 105, 210, 305);
    RunScript();
    RECT rect;
    GetWindowRect(window, &rect);
    // The pointer goes from 110, 105 to 210, 305, which is 100 right and 200 down, and the
    // window's corner goes with it from 100, 100 to 200, 300.
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 300);
    EXPECT_EQ(rect.right - rect.left, 220);
    EXPECT_EQ(JournalOf(window).Count(WM_NCLBUTTONDOWN), 1);
    EXPECT_EQ(JournalOf(window).Count(WM_MOVE), 1);
    EXPECT_EQ(headless::WindowAt(0).rect.left, 200);
}

TEST_F(WindowTest, DoubleClickOnTheCaptionNeedsTheClassStyle) {
    HWND withStyle = Create("TestClock", 100, 100);
    HWND without = Create("TestPlain", 100, 300);
    headless::DoubleClick(110, 105);
    headless::DoubleClick(110, 305);
    // Button 3 is the right one: it shows up below as WM_NCRBUTTONUP and adds nothing to the left
    // button's counts.
    headless::Click(110, 105, 3);
    RunScript();
    // With CS_DBLCLKS the second press arrives as a double click, leaving one plain press; without
    // it both presses are plain, so the other window counts two.
    EXPECT_EQ(JournalOf(withStyle).Count(WM_NCLBUTTONDBLCLK), 1);
    EXPECT_EQ(JournalOf(withStyle).Count(WM_NCLBUTTONDOWN), 1);
    EXPECT_EQ(JournalOf(withStyle).Count(WM_NCRBUTTONUP), 1);
    EXPECT_EQ(JournalOf(without).Count(WM_NCLBUTTONDBLCLK), 0);
    EXPECT_EQ(JournalOf(without).Count(WM_NCLBUTTONDOWN), 2);
}

TEST_F(WindowTest, KeysReachTheFocusWindowOnly) {
    HWND first = Create("TestClock", 100, 100);
    HWND second = Create("TestClock", 100, 300);
    SetFocus(second);
    JournalOf(first).messages.clear();
    headless::TapKey('A');
    headless::TapKey(VK_DELETE);
    // The third modifier is Alt, which turns the key into WM_SYSKEYDOWN and WM_SYSCHAR instead of
    // the plain pair.
    headless::TapKey('X', headless::Modifiers{false, false, true});
    RunScript();
    // The reference stays good through the JournalOf(first) call below, because both windows
    // already have journals.
    const Journal& journal = JournalOf(second);
    ASSERT_GE(journal.Count(WM_KEYDOWN), 2);
    // Only the A makes a character, a lower-case one as Shift is up; Delete gives a key press and
    // no WM_CHAR.
    EXPECT_EQ(journal.Count(WM_CHAR), 1);
    EXPECT_EQ(journal.Count(WM_SYSKEYDOWN), 1);
    EXPECT_EQ(journal.Count(WM_SYSCHAR), 1);
    for (const Seen& seen : journal.messages) {
        if (seen.message == WM_CHAR) {
            EXPECT_EQ(seen.wParam, 'a');
        }
    }
    EXPECT_EQ(JournalOf(first).Count(WM_KEYDOWN), 0);

    // Disabling the focus window takes the focus from it, and SetFocus may not give it back, so
    // neither the key nor the click reaches it.
    EnableWindow(second, FALSE);
    EXPECT_EQ(GetFocus(), HWND{});
    JournalOf(second).messages.clear();
    SetFocus(second);
    headless::TapKey('B');
    headless::Click(110, 305);
    RunScript();
    EXPECT_EQ(JournalOf(second).Count(WM_KEYDOWN), 0);
    EXPECT_EQ(JournalOf(second).Count(WM_NCLBUTTONDOWN), 0);
}

// The desktop gives the keyboard to a window that its modal dialog keeps
// disabled: the dialog comes forward and is active, a few times a second at
// most (a desktop that takes it straight back has the last word), and an
// enabled window given the keyboard is left as it is.
TEST_F(WindowTest, FocusGivenToADisabledWindowGoesOnToItsDialog) {
    auto [owner, dialog, other] = DisabledUnderDialog();
    auto giveOwner = [&] {
        SetActiveWindow(other);
        headless::GiveFocus(owner);
        RunScript();
        return GetActiveWindow() == dialog && headless::WindowAt(0).window == dialog;
    };
    EXPECT_TRUE(giveOwner());
    EXPECT_TRUE(giveOwner());
    EXPECT_TRUE(giveOwner());
    EXPECT_FALSE(giveOwner());
    EXPECT_EQ(GetActiveWindow(), other);
    headless::Wait(1000);
    RunScript();
    EXPECT_TRUE(giveOwner());

    EnableWindow(owner, TRUE);
    EXPECT_FALSE(giveOwner());
    EXPECT_EQ(GetActiveWindow(), other);
}

// A press on a window its modal dialog keeps disabled beeps once and brings
// the dialog forward, whether the desktop passes the press on, keeps it and
// activates the dialog itself, or does both in either order; the pointer
// merely crossing the window, or the dialog activated with the pointer
// elsewhere, beeps not.
TEST_F(WindowTest, APressOnADisabledWindowBeepsOnceHoweverTheDesktopTellsOfIt) {
    auto [owner, dialog, other] = DisabledUnderDialog();
    auto press = [] { headless::Click(110, 105); };
    auto activated = [&] { headless::ActivateByDesktop(dialog); };
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;  // a Wait of 100 ms between each
        int beeps;
    };
    const Case cases[] = {
        {"a press", {press}, 1},
        {"the desktop keeps the press", {[] { headless::MoveMouse(110, 105); }, activated}, 1},
        {"a press, then the desktop's activation", {press, activated}, 1},
        {"the desktop's activation, then the press", {[] { headless::MoveMouse(110, 105); }, activated, press}, 1},
        {"the activation told twice", {[] { headless::MoveMouse(110, 105); }, activated, activated}, 1},
        {"two presses", {press, press}, 2},
        {"two kept presses apart",
         {[] { headless::MoveMouse(110, 105); }, activated, [] { headless::Wait(400); }, activated},
         2},
        {"the pointer crossing", {[] { headless::MoveMouse(110, 105); }, [] { headless::MoveMouse(110, 160); }}, 0},
        {"activated under the pointer", {[] { headless::MoveMouse(150, 230); }, activated}, 0},
        {"another window activated",
         {[] { headless::MoveMouse(110, 105); }, [&] { headless::ActivateByDesktop(other); }},
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SetActiveWindow(other);
        headless::Wait(1000);
        RunScript();
        platform::ClearBeeps();
        for (const auto& step : test.steps) {
            step();
            headless::Wait(100);
        }
        RunScript();
        EXPECT_EQ(platform::BeepCount(), test.beeps);
        EXPECT_EQ(GetActiveWindow() == dialog, test.beeps > 0);
    }
}

// The work area is the desktop's where it lies within the screen, else the
// whole screen; no other question is answered.
TEST_F(WindowTest, TheWorkAreaIsTheDesktopsWhereItFitsTheScreen) {
    constexpr RECT kScreen{0, 0, headless::kDefaultScreenWidth, headless::kDefaultScreenHeight};
    const struct {
        RECT desktop;
        RECT answered;
    } cases[] = {
        {{0, 0, 0, 0}, kScreen},                   // none named
        {{0, 24, 1024, 740}, {0, 24, 1024, 740}},  // panels above and below
        {{0, 0, 1024, 800}, kScreen},              // past the screen's foot
        {{-10, 0, 1024, 768}, kScreen},            // before its left edge
        {{500, 0, 400, 768}, kScreen},             // nothing of it
    };
    for (const auto& test : cases) {
        headless::SetWorkArea(test.desktop);
        RECT area{1, 2, 3, 4};
        ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
        EXPECT_EQ(area.left, test.answered.left);
        EXPECT_EQ(area.top, test.answered.top);
        EXPECT_EQ(area.right, test.answered.right);
        EXPECT_EQ(area.bottom, test.answered.bottom);
    }
    RECT untouched{1, 2, 3, 4};
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA + 1, 0, &untouched, 0));
    EXPECT_EQ(untouched.right, 3);
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
}

// A procedure that runs a loop of its own, as a modal dialog does: the other
// window's timer keeps firing inside it.
TEST_F(WindowTest, NestedLoopKeepsOtherTimersFiring) {
    static HWND other;
    static int ticksInside;
    static bool nested;
    // Statics keep their values when the tests are repeated in one process, so they are set again
    // here.
    nested = false;
    ticksInside = 0;
    HWND window = Create("TestClock", 100, 100);
    other = Create("TestPlain", 100, 300);
    SetTimer(other, 3, 250, nullptr);
    // The first tick of the first window runs 4 seconds of a nested loop.
    headless::SetIdleStep(nullptr);
    headless::Wait(1000);
    MSG message;
    while (GetMessage(&message, HWND{}, 0, 0)) {
        if (message.message == WM_TIMER && message.window == window && !nested) {
            nested = true;
            int64_t end = platform::NowMilliseconds() + 4000;
            // Counted from here, 4000 ms at 250 ms a tick makes 16 ticks of timer 3.
            int before = JournalOf(other).CountTimer(3);
            MSG inner;
            headless::Wait(4000);
            while (platform::NowMilliseconds() < end && GetMessage(&inner, HWND{}, 0, 0)) DispatchMessage(&inner);
            ticksInside = JournalOf(other).CountTimer(3) - before;
            // Leaves the outer loop without a quit message, as no idle step is set that would post
            // one.
            break;
        }
        DispatchMessage(&message);
    }
    EXPECT_TRUE(nested);
    // Four seconds of a 250 ms timer (the one due with the outer tick may
    // have come just before it).
    EXPECT_GE(ticksInside, 16);
    EXPECT_LE(ticksInside, 17);
}

// A window that is all frame repaints all of itself when asked to draw its
// frame, without moving, sizing or activating it.
TEST_F(WindowTest, DrawFrameSendsOneFramePaintAndNothingElse) {
    HWND window = Create("TestPlain", 100, 100);
    RunScript();
    Journal& journal = JournalOf(window);
    journal.messages.clear();
    SetWindowPos(window, HWND{}, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RunScript();
    EXPECT_EQ(journal.Count(WM_NCPAINT), 0);
    SetWindowPos(window, HWND{}, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DRAWFRAME);
    RunScript();
    EXPECT_EQ(journal.Count(WM_NCPAINT), 1);
    EXPECT_EQ(journal.Count(WM_MOVE) + journal.Count(WM_SIZE) + journal.Count(WM_ACTIVATE), 0);
}

// Set 300 ms into a second: timers of whole seconds fall due as the wall
// clock's seconds begin, another period counts from the moment it was set.
TEST_F(WindowTest, WholeSecondTimersFallDueAsSecondsBegin) {
    HWND window = Create("TestPlain", 100, 100);
    int64_t wholeSecond = platform::NowMilliseconds();
    platform::AdvanceVirtualTime(300);
    struct Case {
        UINT id;
        UINT period;
        std::vector<int64_t> due;  // from the whole second before the timers were set
    };
    const Case cases[] = {
        {11, 1000, {1000, 2000, 3000, 4000}},
        {12, 2000, {2000, 4000}},
        {13, 1250, {1550, 2800, 4050}},
    };
    for (const Case& c : cases) SetTimer(window, c.id, c.period, nullptr);
    std::vector<int64_t> seen[3];
    headless::SetIdleStep(nullptr);
    headless::Wait(4200);
    MSG message;
    while (platform::NowMilliseconds() < wholeSecond + 4200 && GetMessage(&message, HWND{}, 0, 0)) {
        if (message.message == WM_TIMER && message.wParam >= 11 && message.wParam <= 13)
            seen[message.wParam - 11].push_back(platform::NowMilliseconds() - wholeSecond);
        DispatchMessage(&message);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i], cases[i].due) << "period " << cases[i].period;
}

TEST_F(WindowTest, TopmostWindowsStayInFront) {
    HWND topmost = Create("TestClock", 100, 100, WS_EX_TOPMOST);
    HWND normal = Create("TestPlain", 100, 300);
    // Index 0 is the frontmost window. The normal one was created later, yet must stay behind the
    // topmost one.
    EXPECT_EQ(headless::WindowAt(0).window, topmost);
    EXPECT_TRUE(headless::WindowAt(0).topmost);
    // The click makes the normal window active but cannot lift it over the topmost one.
    headless::Click(110, 305);
    RunScript();
    EXPECT_EQ(GetActiveWindow(), normal);
    EXPECT_EQ(headless::WindowAt(0).window, topmost);

    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored; only the place in the stack
    // changes.
    SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    headless::Click(110, 305);
    RunScript();
    // No longer topmost, the first window falls to index 1 when the click raises the other.
    EXPECT_FALSE(headless::WindowAt(1).topmost);
    EXPECT_EQ(headless::WindowAt(0).window, normal);

    SetWindowPos(topmost, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(headless::WindowAt(0).window, topmost);
    EXPECT_TRUE(headless::WindowAt(0).topmost);
}

TEST_F(WindowTest, PaintedCaptionShowsItsColoursOnScreenAndInPng) {
    Create("TestClock", 100, 100);
    headless::Wait(1000);
    RunScript();
    EXPECT_EQ(headless::ScreenPixel(318, 116), platform::PixelFromColor(kBlue));  // past the text
    int white = 0;
    for (int x = 100; x < 300; ++x)
        for (int y = 100; y < 118; ++y) {
            uint32_t pixel = headless::ScreenPixel(x, y);
            // Counts pixels with both red and green above 200. The blue background has neither, so
            // only the text's bright pixels pass, and faint glyph edges are left out.
            if ((pixel & 0xFFFFFF) != 0 && ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200) ++white;
        }
    EXPECT_GT(white, 40);
    EXPECT_EQ(headless::ScreenPixel(50, 50), 0u);
    testing_support::TempFolder folder;
    std::string path = folder.File("screen.png");
    ASSERT_TRUE(headless::WriteScreenPng(path.c_str()));
    EXPECT_GT(folder.Read("screen.png").size(), 100u);
}

// The screen is what was presented: a paint shows once the loop presents it
// before waiting, a window in front keeps its pixels when one behind it
// presents, and hiding or destroying a window exposes what lies behind.
TEST_F(WindowTest, TheScreenShowsOnlyWhatWasPresented) {
    // Paints the whole window in one colour and releases the DC, but runs no loop, so nothing is
    // presented yet.
    auto fill = [](HWND window, COLORREF color) {
        HDC dc = GetWindowDC(window);
        HBRUSH brush = CreateSolidBrush(color);
        RECT whole{0, 0, 220, 18};
        FillRect(dc, &whole, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
    };
    constexpr COLORREF kRed = RGB(255, 0, 0);
    constexpr COLORREF kGreen = RGB(0, 255, 0);
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    HWND back = Create("TestClock", 100, 100);
    // The back window covers x 100 to 319 and this one 200 to 419. At y 110, therefore, x 150
    // shows only the back one, 250 lies in both and 330 only in the front one.
    HWND front = Create("TestClock", 200, 105);  // over the back one's right half
    headless::Wait(100);
    RunScript();

    fill(back, kRed);
    fill(front, kGreen);
    EXPECT_NE(headless::ScreenPixel(150, 110), platform::PixelFromColor(kRed));  // painted, not presented
    // A short wait lets the loop go idle and present. The three waits come to 300 ms, less than
    // the 1000 ms of the caption timer, so no tick draws text over the fills.
    headless::Wait(100);
    RunScript();
    EXPECT_EQ(headless::ScreenPixel(150, 110), platform::PixelFromColor(kRed));
    EXPECT_EQ(headless::ScreenPixel(250, 110), platform::PixelFromColor(kGreen));

    fill(back, kYellow);
    headless::Wait(100);
    RunScript();
    EXPECT_EQ(headless::ScreenPixel(150, 110), platform::PixelFromColor(kYellow));
    EXPECT_EQ(headless::ScreenPixel(250, 110), platform::PixelFromColor(kGreen));  // the one in front stays

    // Brought to the top, the back one shows over the front one at once.
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(headless::ScreenPixel(250, 110), platform::PixelFromColor(kYellow));
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(headless::ScreenPixel(250, 110), platform::PixelFromColor(kGreen));

    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(headless::ScreenPixel(250, 110), platform::PixelFromColor(kYellow));  // exposed behind it
    // Right of the back window's edge at 320 nothing is left to show, so the screen is 0 there.
    EXPECT_EQ(headless::ScreenPixel(330, 110), 0u);
    DestroyWindow(back);
    EXPECT_EQ(headless::ScreenPixel(150, 110), 0u);
}

TEST_F(WindowTest, TenThousandPaintsLeaveTheTablesAsTheyWere) {
    HWND window = Create("TestClock", 100, 100);
    // The first second runs one tick, so whatever the first paints set up is already in the
    // figures taken below.
    headless::Wait(1000);
    RunScript();
    int objects = platform::GdiObjectsInUse();
    int dcs = platform::DcsInUse();
    UINT gdi = GetFreeSystemResources(GFSR_GDIRESOURCES);
    headless::Wait(10000LL * 1000);
    RunScript();
    // One tick from the first second and 10,000 from the long wait.
    EXPECT_EQ(JournalOf(window).Count(WM_TIMER), 10001);
    EXPECT_EQ(platform::GdiObjectsInUse(), objects);
    EXPECT_EQ(platform::DcsInUse(), dcs);
    EXPECT_EQ(GetFreeSystemResources(GFSR_GDIRESOURCES), gdi);
}

TEST_F(WindowTest, DestroyingAWindowDestroysItsChildrenAndOwnedWindows) {
    HWND parent = Create("TestPlain", 100, 100, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    HWND child = CreateWindow("TestPlain", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, 5, HINSTANCE{}, 0);
    HWND grandchild = CreateWindow("TestPlain", "grandchild", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, child, 6, HINSTANCE{},
                                   0);
    // A popup made with a parent is owned by it rather than a child of it; GetParent gives the
    // owner, and the owner's destruction takes it along.
    HWND owned = CreateWindow("TestPlain", "owned", WS_POPUP, 0, 0, 10, 10, parent, 0, HINSTANCE{}, 0);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 5);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(owned), parent);
    EXPECT_TRUE(DestroyWindow(parent));
    for (HWND window : {parent, child, grandchild, owned}) {
        EXPECT_FALSE(IsWindow(window));
        // Exactly one WM_DESTROY each, however deep the window sits in the tree.
        EXPECT_EQ(JournalOf(window).Count(WM_DESTROY), 1);
    }
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(headless::WindowCount(), 0);
}

TEST_F(WindowTest, BadHandlesFailQuietly) {
    HWND window = Create("TestPlain", 100, 100);
    DestroyWindow(window);
    // Filled with x, so that the empty string below can only come from the call writing the
    // terminator.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(GetWindowText(window, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(MoveWindow(window, 0, 0, 1, 1, TRUE));
    EXPECT_EQ(GetDC(window), HDC{});
    EXPECT_EQ(SetTimer(window, 1, 100, nullptr), 0);
    // A number no creation returned here, as against the handle of a destroyed window used above.
    EXPECT_FALSE(IsWindow(HWND{0x1234}));
    EXPECT_EQ(GetWindowWord(HWND{0x1234}, GWW_ID), 0);
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, HWND{}, 0, HINSTANCE{}, 0), HWND{});
}

TEST_F(WindowTest, TextGettersStopAtTheBuffer) {
    HWND window = Create("TestPlain", 100, 100);
    SetWindowText(window, "KEZ-Time \xC3\xA9");
    // The title is 9 plain bytes and a two-byte é, 11 in all. Ten bytes and the terminator fit
    // here, which would cut the é in half, so the copy stops at 9.
    char small[11];
    EXPECT_EQ(GetWindowText(window, small, sizeof small), 9);  // the é does not fit whole
    EXPECT_STREQ(small, "KEZ-Time ");
    char whole[32];
    EXPECT_EQ(GetWindowText(window, whole, sizeof whole), 11);
    // The length counts bytes, not characters: 11, not 10.
    EXPECT_EQ(GetWindowTextLength(window), 11);
    EXPECT_STREQ(headless::WindowAt(0).title, "KEZ-Time \xC3\xA9");
}

TEST_F(WindowTest, FullWindowTableMakesCreationFail) {
    platform::SetWarningsQuiet(true);
    std::vector<HWND> made;
    // One try more than the table holds, so a table with too much room would show as a count above
    // kMaxWindows.
    for (int i = 0; i < kMaxWindows + 1; ++i) {
        HWND window = CreateWindow("TestPlain", "", WS_POPUP, 0, 0, 1, 1, HWND{}, 0, HINSTANCE{}, 0);
        if (window == HWND{}) break;
        made.push_back(window);
    }
    EXPECT_EQ(static_cast<int>(made.size()), kMaxWindows);
    EXPECT_EQ(GetFreeSystemResources(GFSR_USERRESOURCES), 0);
    // The system figure follows the scarcer resource: with the window table full it is 0 too. The
    // figures are percentages, so 100 after the clean-up means that every window's entry came
    // back.
    EXPECT_EQ(GetFreeSystemResources(GFSR_SYSTEMRESOURCES), 0);
    for (HWND window : made) DestroyWindow(window);
    EXPECT_EQ(GetFreeSystemResources(GFSR_USERRESOURCES), 100);
    platform::SetWarningsQuiet(false);
}

TEST(FarPointers, ResolveWhileFreshAndNullWhenStale) {
    char text[] = "January";
    LPARAM pointer = MakeFarPointer(text);
    EXPECT_EQ(FarPointerTo<char>(pointer), text);
    // Arithmetic on the packed value moves the pointer within the same text, as with a real far
    // pointer.
    EXPECT_EQ(FarPointerTo<char>(pointer + 3), text + 3);
    EXPECT_EQ(ResolveFarPointer(0), nullptr);
    // Enough newer pointers to push the first one out. The old value must then give null and not
    // whatever took its place.
    for (int i = 0; i < 5000; ++i) MakeFarPointer(text + 1);
    EXPECT_EQ(ResolveFarPointer(pointer), nullptr);
}

}  // namespace
