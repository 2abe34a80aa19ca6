// The clock's calendar command: the whole program runs on the headless
// display, and a right click on its caption or F2 opens the calendar.
#include "app/winmain.h"
#include "tests/calendar/calendar_fixture.h"

namespace {

using testing_support::CalendarFixture;
namespace headless = platform::headless;

class CalendarCommandTest : public CalendarFixture {};

TEST_F(CalendarCommandTest, ARightClickAndF2OnTheClockOpenTheCalendar) {
    // The position puts the clock's corner at 100, 100, so the clicks at 110, 105 below land on
    // its caption. Moving one means moving the other.
    folder.Write("devezar.ini", "[KEZ-Time]\nPosition=100 100\nAlarm Hour=9\nAlarm Min=5\n");
    platform::DiscardProfiles();
    int phase{};
    std::string titles{};
    int alarmWhenOpen{};
    phase = 0;
    titles.clear();
    // Each phase waits until the scripted input before it is used up, so a window opened by a
    // click is there when the next phase looks for it. Phases 1 and 3 add a title only if the
    // calendar was found, so a failed opening leaves the string short.
    headless::SetIdleStep([&] {
        if (!headless::ScriptDone()) return;
        HWND calendar = headless::FindWindowByTitle("Calendar");
        switch (phase++) {
            case 0: headless::Click(110, 105, 3); break;  // the right button
            case 1:
            case 3:
                if (calendar != HWND{}) titles += TextOf(calendar, kCalendarTitle) + ";";
                alarmWhenOpen = app.alarmCounter;
                headless::TapKey(VK_ESCAPE);
                break;
            case 2:
                headless::Click(110, 105);
                headless::TapKey(VK_F2);
                break;
            default:
                // WinMain returns only after the clock is gone. IsWindow keeps a later idle call
                // from destroying it twice.
                if (calendar == HWND{} && IsWindow(app.hwndClock)) DestroyWindow(app.hwndClock);
        }
    });
    EXPECT_EQ(WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOW), 0);
    EXPECT_EQ(titles, "April - 1996;April - 1996;");
    EXPECT_EQ(alarmWhenOpen, 0);
}

}  // namespace
