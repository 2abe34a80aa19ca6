// The clock as a user meets it: WinMain runs in this process on the headless
// display in virtual time, with its settings file in a temporary folder, and
// the scripted user clicks, drags and types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/clock_window.h"
#include "app/winmain.h"
#include "platform/display/headless.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/text_run.h"
#include "platform/profile.h"
#include "platform/system/log.h"
#include "resources/resources.h"
#include "state/app_state.h"
#include "tests/support/clock_scene.h"
#include "tests/support/held_lock.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_folder.h"

namespace {

namespace headless = platform::headless;

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock_scene::Open(folder); }
    void TearDown() override { clock_scene::Close(); }

    static void SetTime(int hour, int minute, int second, int day = 22) {
        clock_scene::SetTime(hour, minute, second, day);
    }

    // Runs the clock; `step` runs whenever it waits with nothing queued and
    // answers whether the test has more to do. Once it has not and the
    // script is done, the clock is closed.
    static int RunClock(std::function<bool()> step = nullptr) {
        testing_support::ScenarioRules rules;
        rules.afterScript = false;
        // One step, run at every wait.
        testing_support::Scenario scenario({[step = std::move(step)] {
                                               bool more = step && step();
                                               if (!more && headless::ScriptDone() && IsWindow(app.hwndClock))
                                                   DestroyWindow(app.hwndClock);
                                               testing_support::Scenario::Again();
                                           }},
                                           std::move(rules));
        int result = WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOWMINIMIZED);
        platform::SyncProfiles();
        return result;
    }

    static RECT ClockRect() {
        RECT rect{};
        GetWindowRect(app.hwndClock, &rect);
        return rect;
    }

    std::string File() const { return folder.Read("devezar.ini"); }

    testing_support::TempFolder folder;
};

TEST_F(ClockTest, FirstRunCreatesTheFileWithTheDefaultFormats) {
    headless::Wait(2000);
    EXPECT_EQ(RunClock(), 0);
    std::string file = File();
    EXPECT_NE(file.find("[Format7]"), std::string::npos);
    EXPECT_NE(file.find("1=$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%"), std::string::npos);
    EXPECT_NE(file.find("9=$Kb Kb - $Sys% - $Gdi% - $Usr%"), std::string::npos);
    EXPECT_STREQ(app.currentFormat, "$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%");
}

TEST_F(ClockTest, StartUpBeepsForTheHourAndTheDayThenTicksQuietly) {
    int beepsAtStart{};
    beepsAtStart = -1;
    headless::Wait(5000);
    RunClock([&] {
        if (beepsAtStart < 0) beepsAtStart = platform::BeepCount();
        return false;
    });
    EXPECT_EQ(beepsAtStart, 2);
    EXPECT_EQ(platform::BeepCount(), 2);
    EXPECT_EQ(std::string(app.displayText).rfind(" Apr 22, Mon, 09:05:12 - 900 Kb ", 0), 0u) << app.displayText;
}

TEST_F(ClockTest, MidnightResizesTheWindowAndBeepsOnceForTheDay) {
    folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\nBeep=0\n[Format7]\n1=$M $d\n");
    SetTime(23, 59, 57, 30);  // Tuesday 30 April
    int widthBefore{};
    int beepsBefore{};
    widthBefore = -1;
    RunClock([&] {
        if (widthBefore >= 0) return false;
        widthBefore = ClockRect().right - ClockRect().left;
        beepsBefore = platform::BeepCount();
        headless::Wait(5000);
        return true;
    });
    EXPECT_STREQ(app.displayText, " May 1 ");
    EXPECT_EQ(platform::BeepCount() - beepsBefore, 1);
    EXPECT_LT(app.textWidth, widthBefore);
    EXPECT_EQ(app.lastDay, 1);
}

// However far into a second the clock starts, its text changes as each
// second of the wall clock begins and shows that second, and the program
// wakes once a second for it.
TEST_F(ClockTest, TextChangesAsEachSecondBegins) {
    struct Moment {
        int64_t at;
        std::string text;
    };
    std::vector<Moment> moments{};
    for (int startFraction : {0, 1, 250, 750, 999}) {
        SCOPED_TRACE(startFraction);
        ResetAppState();
        platform::DiscardProfiles();
        folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\n[Format7]\n1=$h2:$n2:$s2\n");
        SetTime(9, 5, 7);
        int64_t wholeSecond = platform::NowMilliseconds();
        platform::AdvanceVirtualTime(startFraction);
        int64_t end{};
        end = wholeSecond + 5000;
        moments.clear();
        RunClock([&] {
            int64_t now = platform::NowMilliseconds();
            if (moments.empty() || moments.back().at != now) moments.push_back({now, app.displayText});
            return now < end;
        });
        ASSERT_GE(moments.size(), 5u);
        for (size_t i = 1; i < moments.size(); ++i) {
            int64_t intoSecond = moments[i].at % 1000;
            EXPECT_LT(intoSecond, 20) << "woke at " << moments[i].at << " showing" << moments[i].text;
            char expected[32];
            int second = 7 + static_cast<int>((moments[i].at - wholeSecond) / 1000);
            std::snprintf(expected, sizeof expected, " 09:05:%02d ", second);
            EXPECT_EQ(moments[i].text, expected) << "at " << moments[i].at;
        }
    }
}

TEST_F(ClockTest, AlarmRingsThenTheBoxOpensAndNestedTicksBeepUntilTheMinuteEnds) {
    folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\nAlarm Hour=9\nAlarm Min=6\n[Format7]\n1=$h2:$n2:$s2\n");
    SetTime(9, 5, 58);
    int beepsBefore{};
    int boxSeenAt{};
    int beepsWhenBoxSeen{};
    beepsBefore = -1;
    boxSeenAt = -1;
    RunClock([&] {
        if (beepsBefore < 0) {
            beepsBefore = platform::BeepCount();
            headless::Wait(20 * 1000);  // into the alarm minute
            return true;
        }
        if (boxSeenAt >= 0) return false;
        if (headless::FindWindowByTitle("KEZ Time") != HWND{}) {
            boxSeenAt = app.now->second;
            beepsWhenBoxSeen = platform::BeepCount() - beepsBefore;
            headless::Wait(45 * 1000);  // the box stays open past the minute
            headless::TapKey(VK_RETURN);
            headless::Wait(2000);
        }
        return true;
    });
    // 09:06:00 is the first tick of the alarm minute, 09:06:28 the 29th, which
    // opens the box; the clock losing the activation to the box repaints it,
    // and that expansion beeps once more.
    EXPECT_EQ(boxSeenAt, 28);
    EXPECT_EQ(beepsWhenBoxSeen, 29 + 1);
    // Then the ticks under the open box beep until the minute ends.
    EXPECT_EQ(platform::BeepCount() - beepsBefore, 60 + 1);
    EXPECT_EQ(app.alarmCounter, 1);
}

TEST_F(ClockTest, ClickOnTheCaptionSilencesTheAlarmForTheRestOfItsMinute) {
    folder.Write("devezar.ini",
                 "[KEZ-Time]\nFormat7=1\nAlarm Hour=9\nAlarm Min=6\nPosition=100 100\n"
                 "[Format7]\n1=$h2:$n2:$s2\n");
    SetTime(9, 5, 59);
    int beepsBefore{};
    beepsBefore = -1;
    RunClock([&] {
        if (beepsBefore >= 0) return false;
        beepsBefore = platform::BeepCount();
        headless::Wait(3500);  // three alarm beeps
        headless::Click(110, 105);
        headless::Wait(70 * 1000);
        return true;
    });
    EXPECT_EQ(platform::BeepCount() - beepsBefore, 3);
    EXPECT_EQ(headless::FindWindowByTitle("KEZ Time"), HWND{});
}

TEST_F(ClockTest, DragMovesTheWindowAndSavesThePosition) {
    folder.Write("devezar.ini", "[KEZ-Time]\nPosition=100 100\n");
    headless::Drag(110, 105, 410, 255);
    RunClock();
    EXPECT_EQ(app.posX, 400);
    EXPECT_EQ(app.posY, 250);
    EXPECT_NE(File().find("Position=400 250"), std::string::npos);
}

// A window manager that puts the clock elsewhere as it shows it (off its
// panel): the clock is there from then on, a press there takes it, and the
// file keeps the user's place until the user moves it.
TEST_F(ClockTest, APlaceTheDesktopChoosesIsWhereClicksGoButIsNotSaved) {
    folder.Write("devezar.ini", "[KEZ-Time]\nPosition=100 100\n");
    int phase = 0;
    RECT placed{};
    std::string fileWhenPlaced;
    RunClock([&] {
        if (phase == 0) {
            headless::MoveByDesktop(app.hwndClock, 300, 40, true);
            headless::Wait(1500);
        } else if (phase == 1) {
            placed = ClockRect();
            platform::SyncProfiles();
            fileWhenPlaced = File();
            headless::Drag(310, 45, 410, 145);
            headless::Wait(500);
        }
        return phase++ < 2;
    });
    EXPECT_EQ(placed.left, 300);
    EXPECT_EQ(placed.top, 40);
    EXPECT_NE(fileWhenPlaced.find("Position=100 100"), std::string::npos) << fileWhenPlaced;
    EXPECT_EQ(app.posX, 400);
    EXPECT_EQ(app.posY, 140);
    EXPECT_NE(File().find("Position=400 140"), std::string::npos);
}

// No part of the clock on the screen: it comes to the nearest place where
// all of it shows, and that position is saved. A clock partly on the screen
// stays where it was put.
TEST_F(ClockTest, ClockOffTheScreenStartsAtTheNearestVisiblePlace) {
    struct Case {
        const char* position;
        bool atRight;  // else at the stored x
        bool atBottom;
        int16_t x;
        int16_t y;
    };
    const Case cases[] = {
        {"5000 5000", true, true, 0, 0},
        {"-3000 40", false, false, 0, 40},
        {"200 -500", false, false, 200, 0},
        {"-10 -5", false, false, -10, -5},
    };
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (const Case& c : cases) {
        ResetAppState();
        platform::DiscardProfiles();
        folder.Write("devezar.ini",
                     std::string("[KEZ-Time]\nFormat7=1\nPosition=") + c.position + "\n[Format7]\n1=$h2:$n2\n");
        RECT shown{};
        headless::Wait(1000);
        RunClock([&] {
            shown = ClockRect();
            return false;
        });
        int16_t x = c.atRight ? static_cast<int16_t>(screenWidth - (shown.right - shown.left)) : c.x;
        int16_t y = c.atBottom ? static_cast<int16_t>(screenHeight - (shown.bottom - shown.top)) : c.y;
        EXPECT_EQ(shown.left, x) << c.position;
        EXPECT_EQ(shown.top, y) << c.position;
        std::string saved = "Position=" + std::to_string(x) + " " + std::to_string(y) + "\n";
        EXPECT_NE(File().find(saved), std::string::npos) << c.position << "\n" << File();
    }
}

// Another clock holding the settings lock for 5 s: this one ticks every
// second throughout, and its first-run file lands after the 2 s bound.
TEST_F(ClockTest, HeldSettingsLockNeverStopsTheTicks) {
    testing_support::HeldLock* held{};
    std::set<std::string> captions{};
    int64_t start{};
    bool savedWhileHeld{};
    std::string file{};
    testing_support::HeldLock lock(folder.path());
    ASSERT_TRUE(lock.Held());
    held = &lock;
    captions.clear();
    savedWhileHeld = false;
    file = folder.File("devezar.ini");
    start = platform::NowMilliseconds();
    RunClock([&] {
        int64_t elapsed = platform::NowMilliseconds() - start;
        captions.insert(app.displayText);
        if (elapsed < 1500 && std::filesystem::exists(file)) ADD_FAILURE() << "saved under the lock at " << elapsed;
        if (elapsed >= 3000 && held->Held()) savedWhileHeld = std::filesystem::exists(file);
        if (elapsed >= 5000) held->Release();
        return elapsed < 6000;
    });
    EXPECT_GE(captions.size(), 6u);
    EXPECT_TRUE(savedWhileHeld);
    EXPECT_NE(File().find("9=$Kb Kb - $Sys% - $Gdi% - $Usr%"), std::string::npos);
}

TEST_F(ClockTest, DeleteEndsWithCodeZeroAndSavesNothing) {
    folder.Write("devezar.ini", "[KEZ-Time]\nPosition=0 0\nFormat7=1\n[Format7]\n1=$h\n");
    std::string before = File();
    headless::Wait(1500);
    headless::Click(5, 5);
    headless::TapKey(VK_DELETE);
    headless::Wait(5000);  // never reached: Delete ends the program
    int64_t start = platform::NowMilliseconds();
    EXPECT_EQ(RunClock(), 0);
    EXPECT_LT(platform::NowMilliseconds() - start, 3000);
    EXPECT_EQ(File(), before);
}

TEST_F(ClockTest, GrowingTextIsCutAtTheWindowEdgeUntilTheNextResize) {
    folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\n[Format7]\n1=$s\n");
    SetTime(9, 5, 8);
    int widthAtStart{};
    int widthAtEnd{};
    widthAtStart = -1;
    RunClock([&] {
        if (widthAtStart >= 0) {
            widthAtEnd = ClockRect().right - ClockRect().left;
            return false;
        }
        widthAtStart = ClockRect().right - ClockRect().left;
        headless::Wait(4000);  // 8, 9, 10, 11, 12
        return true;
    });
    EXPECT_STREQ(app.displayText, " 12 ");
    EXPECT_EQ(widthAtEnd, widthAtStart);
    HDC measure = platform::AcquireDc(platform::DcTarget{});
    int needed = LOWORD(GetTextExtent(measure, " 12 ", 4));
    platform::ReleaseDcHandle(measure);
    EXPECT_GT(needed, widthAtEnd);  // the window cuts the text
}

// Accented capitals and a month name from a fallback face show whole: the
// window is the text's height + 2, each glyph's topmost ink lies inside it
// and shows on screen where the glyph puts it, and the width is the glyphs'.
TEST_F(ClockTest, AccentedCapitalsAndOtherScriptsShowWhole) {
    folder.Write("devezar.ini",
                 "[KEZ-Time]\nFormat7=1\n[Format7]\n1=\xC3\x81\xC3\x89\xC5\x90\xC5\xB0 "
                 "\xC3\x85\xC3\x84\xC3\x96 \xD0\x81\xD0\x99 $M\n"  // ÁÉŐŰ ÅÄÖ ЁЙ
                 "[Months]\n4=\xE4\xBA\x8C\xE6\x9C\x88\n");        // 二月
    std::vector<uint32_t> screen{};
    RECT rect{};
    RunClock([&] {
        rect = ClockRect();
        screen.clear();
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) screen.push_back(headless::ScreenPixel(x, y));
        return false;
    });
    ASSERT_NE(std::string(app.displayText).find("\xD0\x99 \xE4\xBA\x8C\xE6\x9C\x88"), std::string::npos);
    std::u32string line;
    for (int at = 0, length = 1; app.displayText[at] != '\0'; at += length)
        line += platform::DecodeUtf8(app.displayText + at, static_cast<int>(std::strlen(app.displayText + at)),
                                     &length);
    platform::RealizedFont& font = platform::FontOf(GetStockFont(SYSTEM_FONT));
    const TEXTMETRIC& metrics = font.Metrics();
    int width = rect.right - rect.left;
    ASSERT_EQ(rect.bottom - rect.top, metrics.height + 2);
    uint32_t background = screen[static_cast<size_t>(metrics.height + 1) * width];
    auto Ink = [&](int left, int columns) {
        std::vector<bool> ink;
        for (int y = 0; y < metrics.height; ++y)
            for (int x = left; x < left + columns && x < width; ++x)
                ink.push_back(screen[static_cast<size_t>(y) * width + x] != background);
        return ink;
    };
    std::vector<std::vector<bool>> han;
    int penX = 0;
    for (char32_t codePoint : line) {
        const platform::Glyph& glyph = font.GlyphFor(codePoint);
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(codePoint));
        int firstInkRow = glyph.rows;
        for (int y = 0; y < glyph.rows && firstInkRow == glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
                if (font.Coverage(glyph)[y * glyph.width + x] > 128) firstInkRow = std::min(firstInkRow, y);
        if (codePoint != U' ') {
            int expectedTop = metrics.ascent - glyph.top + firstInkRow;
            EXPECT_GE(expectedTop, 0);
            int shownTop = -1;
            for (int y = 0; y < metrics.height && shownTop < 0; ++y)
                for (int x = penX + glyph.left; x < penX + glyph.left + glyph.width; ++x)
                    if (x >= 0 && x < width && screen[static_cast<size_t>(y) * width + x] != background) shownTop = y;
            EXPECT_LE(shownTop, std::max(expectedTop, 0));
        }
        if (codePoint == U'\u4E8C' || codePoint == U'\u6708') han.push_back(Ink(penX, glyph.advance));
        penX += glyph.advance;
    }
    EXPECT_EQ(width, penX);
    ASSERT_EQ(han.size(), 2u);
    EXPECT_NE(han[0], han[1]);  // two characters, not twice the missing-glyph box
}

TEST_F(ClockTest, StoredPositionAndColoursShowOnScreen) {
    folder.Write("devezar.ini",
                 "[KEZ-Time]\nPosition=300 200\nText Color=0\nBack Color=4\nFormat7=1\n"
                 "[Format7]\n1=$h2:$n2\n");
    uint32_t background{};
    int white{};
    white = 0;
    headless::Wait(1000);
    RunClock([&] {
        RECT rect = ClockRect();
        background = headless::ScreenPixel(rect.right - 2, rect.bottom - 1);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if ((headless::ScreenPixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++white;
        return false;
    });
    EXPECT_EQ(app.posX, 300);
    EXPECT_EQ(app.posY, 200);
    EXPECT_EQ(background & 0xFFFFFF, 0xFF0000u);
    EXPECT_GT(white, 20);
    // Moving there at start-up saved the position at once.
    EXPECT_NE(File().find("Position=300 200"), std::string::npos);
}

TEST_F(ClockTest, EveryBrushIsReleasedOnceAfterAColourChange) {
    LoadIcon(HINSTANCE{1}, "DevEzar");  // made once and kept for the run
    int objectsBefore = platform::GdiObjectsInUse();
    int warningsBefore = platform::WarningCount();
    headless::Wait(1000);
    RunClock([] {
        if (app.backColorIndex == 12) {
            app.backColorIndex = 5;
            ReplaceBackBrush(CreateSolidBrush(Palette16[5]));
            headless::Wait(1000);
            ReplaceBackBrush(CreateSolidBrush(Palette16[7]));
            app.backColorIndex = 7;
            return true;
        }
        return false;
    });
    EXPECT_EQ(platform::GdiObjectsInUse(), objectsBefore);
    EXPECT_EQ(platform::WarningCount(), warningsBefore);
}

}  // namespace
