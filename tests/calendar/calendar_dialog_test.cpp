// The calendar dialog as a user meets it: its colours by pixels on a fixed
// day, the scroll bar's steps and stops, the ways out, the brush it owns.
#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "tests/calendar/calendar_fixture.h"

namespace {

using testing_support::CalendarFixture;
using testing_support::DialogStep;
namespace headless = platform::headless;

// These are pixel values with red in the high byte, the reverse of a COLORREF, so RGB() must not
// be used for them.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

class CalendarDialogTest : public CalendarFixture {
protected:
    int RunCalendar(std::vector<DialogStep> steps) {
        return RunDialog(kCalendarDialog, CalendarDlgProc, std::move(steps));
    }

    // The colours each control shows, looked at once the calendar is painted.
    struct Look {
        int red, blue, white;
    };
    // Gives counts of exactly matching pixels, so zero means the colour is absent from the
    // control, and a test asks only for more than none, not for a certain number.
    static Look LookAt(HWND dialog, int id) {
        return {PixelsOf(dialog, id, kRed), PixelsOf(dialog, id, kBlue), PixelsOf(dialog, id, kWhite)};
    }
};

// April 1996 begins on a Monday, so in this month cell 400 + n holds day n: 422 is today, 407 a
// Sunday and 402 a plain Tuesday. In a month with another first weekday the same ids show other
// days.
TEST_F(CalendarDialogTest, OpensOnTodayWithSundaysRedTitleBlueAndTodayWhiteOnBlue) {
    Look title{}, today{}, sunday{}, header{}, weekday{};
    std::string titleText{}, headers{};
    int result = RunCalendar({[&](HWND dialog) {
        titleText = TextOf(dialog, kCalendarTitle);
        // The loop relies on the seven heading ids being consecutive, from Monday to Sunday.
        for (int id = kCalendarMondayHeader; id <= kCalendarSundayHeader; ++id) headers += TextOf(dialog, id);
        title = LookAt(dialog, kCalendarTitle);
        today = LookAt(dialog, 422);
        sunday = LookAt(dialog, 407);
        header = LookAt(dialog, kCalendarSundayHeader);
        weekday = LookAt(dialog, 402);
    }});
    // The one step leaves the dialog open, and the run then comes back with -7. Escape and close
    // give 2, so the two endings can't be confused.
    EXPECT_EQ(result, -7);
    EXPECT_EQ(titleText, "April - 1996");
    EXPECT_EQ(headers, "MTWTFSS");
    EXPECT_GT(title.blue, 0);
    EXPECT_EQ(title.red, 0);
    EXPECT_GT(today.white, 0);
    EXPECT_GT(today.blue, 0);
    EXPECT_EQ(today.red, 0);
    EXPECT_GT(sunday.red, 0);
    EXPECT_GT(header.red, 0);
    // Counts are never negative, so a sum of zero means both are zero.
    EXPECT_EQ(weekday.red + weekday.blue, 0);
}

TEST_F(CalendarDialogTest, ASundayOrAHolidayTodayIsWhiteOnRedAndAHolidayIsRedInAnyColumn) {
    // Holidays are kept per month as day numbers with a dot on both sides. The 10th is a Wednesday
    // and the 23rd a Tuesday, so any red in those cells comes from the holiday list and not from
    // the Sunday column.
    StoreHolidays(4, ".10.23.");
    Look sundayToday{}, holiday{}, holidayToday{};
    // The date has to be set before the dialog opens, which is why the two days need two runs.
    SetDate(1996, 4, 21);
    RunCalendar({[&](HWND dialog) {
        sundayToday = LookAt(dialog, 421);
        holiday = LookAt(dialog, 410);
    }});
    SetDate(1996, 4, 23);
    RunCalendar({[&](HWND dialog) { holidayToday = LookAt(dialog, 423); }});
    EXPECT_GT(sundayToday.white, 0);
    EXPECT_GT(sundayToday.red, 0);
    EXPECT_EQ(sundayToday.blue, 0);
    EXPECT_GT(holiday.red, 0);
    EXPECT_GT(holidayToday.white, 0);
    EXPECT_GT(holidayToday.red, 0);
    EXPECT_EQ(holidayToday.blue, 0);
}

TEST_F(CalendarDialogTest, TheSameMonthOfAnotherYearHighlightsNothing) {
    Look title{}, day{};
    // Scrolling and looking are separate steps, so that the new year is painted before its pixels
    // are counted.
    RunCalendar({[&](HWND dialog) { SendMessage(dialog, WM_HSCROLL, SB_PAGEDOWN, 0); },
                 [&](HWND dialog) {
                     title = LookAt(dialog, kCalendarTitle);
                     day = LookAt(dialog, 422);  // April 1997 begins on a Tuesday: 21 here
                 }});
    EXPECT_EQ(app.calendarYear, 1997);
    EXPECT_EQ(title.blue, 0);
    EXPECT_EQ(day.blue, 0);
}

// The month and year to start from, the scroll code with its thumb position, and what must come
// out. The title "April - 1996" doubles as the mark of a case in which the dialog lays out nothing
// new.
struct ScrollCase {
    int month, year;
    WPARAM code;
    int thumb;
    int wantedMonth, wantedYear;
    const char* title;
};

TEST_F(CalendarDialogTest, ScrollCodesStepAndStopAsTheBarSays) {
    // Paging stops at 1900 and 2200, but stepping by months may pass the upper end: December 2200
    // goes on to January 2201, and a page up from there gives January 2200. Tracking the thumb
    // changes the year at once, so the final thumb position and the end of scrolling have nothing
    // left to do.
    const ScrollCase cases[] = {
        {1, 1900, SB_LINEUP, 0, 1, 1900, "April - 1996"},  // stays: no new layout at all
        {5, 1900, SB_PAGEUP, 0, 5, 1900, "April - 1996"},
        {5, 2200, SB_PAGEDOWN, 0, 5, 2200, "April - 1996"},
        {12, 2200, SB_LINEDOWN, 0, 1, 2201, "January - 2201"},
        {1, 2201, SB_PAGEUP, 0, 1, 2200, "January - 2200"},
        {12, 1999, SB_LINEDOWN, 0, 1, 2000, "January - 2000"},
        {1, 2000, SB_LINEUP, 0, 12, 1999, "December - 1999"},
        {6, 1996, SB_PAGEDOWN, 0, 6, 1997, "June - 1997"},
        {3, 1996, SB_THUMBTRACK, 2000, 3, 2000, "March - 2000"},
        {3, 1996, SB_THUMBPOSITION, 2000, 3, 1996, "April - 1996"},
        {3, 1996, SB_ENDSCROLL, 0, 3, 1996, "April - 1996"},
        {12, 9999, SB_LINEDOWN, 0, 12, 9999, "April - 1996"},  // the year stays a year
    };
    static const ScrollCase* current;
    std::string title{};
    int position{};
    for (const ScrollCase& each : cases) {
        current = &each;
        RunCalendar({[&](HWND dialog) {
            // The month and year are put straight into the shared state, without a repaint. The
            // title therefore still reads April 1996 unless the scroll message itself makes a new
            // layout, and that is how the table tells a step from a stop.
            app.calendarMonth = static_cast<int16_t>(current->month);
            app.calendarYear = static_cast<int16_t>(current->year);
            HWND bar = GetDlgItem(dialog, kCalendarYearBar);
            // The message is packed in the 16-bit manner: the code alone in wParam, the thumb
            // position in the low word of lParam and the bar's handle in the high word. The Win32
            // packing, with the position in wParam, would not deliver the thumb here.
            SendMessage(dialog, WM_HSCROLL, static_cast<WPARAM>(current->code),
                        MAKELPARAM(static_cast<WORD>(current->thumb), HandleValue(bar)));
            title = TextOf(dialog, kCalendarTitle);
            position = GetScrollPos(bar, SB_CTL);
        }});
        SCOPED_TRACE(std::to_string(each.month) + "/" + std::to_string(each.year) + " code " +
                     std::to_string(each.code));
        EXPECT_EQ(app.calendarMonth, each.wantedMonth);
        EXPECT_EQ(app.calendarYear, each.wantedYear);
        EXPECT_EQ(title, each.title);
        bool unchanged = std::strcmp(each.title, "April - 1996") == 0;
        // Without a new layout the bar keeps the 1996 it was opened with. Otherwise it shows the
        // year up to its own end, so for January 2201 it stands at 2200.
        EXPECT_EQ(position, unchanged ? 1996 : std::min(each.wantedYear, 2200));
    }
}

TEST_F(CalendarDialogTest, ClicksOnTheArrowsStepByMonths) {
    std::string afterRight{}, afterLeft{};
    RECT bar{};
    RunCalendar({[&](HWND dialog) {
                     // The rectangle is in screen coordinates, as the clicks are, and is declared
                     // outside the steps because the second one uses it again. Three pixels in
                     // from either end lies on an arrow. One click right gives May; two clicks
                     // left from there give March.
                     bar = ScreenRect(dialog, kCalendarYearBar);
                     headless::Click(bar.right - 3, (bar.top + bar.bottom) / 2);
                 },
                 [&](HWND dialog) {
                     afterRight = TextOf(dialog, kCalendarTitle);
                     headless::Click(bar.left + 3, (bar.top + bar.bottom) / 2);
                     headless::Click(bar.left + 3, (bar.top + bar.bottom) / 2);
                 },
                 [&](HWND dialog) { afterLeft = TextOf(dialog, kCalendarTitle); }});
    EXPECT_EQ(afterRight, "May - 1996");
    EXPECT_EQ(afterLeft, "March - 1996");
}

TEST_F(CalendarDialogTest, EscapeAndCloseEndItWithTwoAndEnterDoesNothing) {
    bool openAfterEnter{};
    // Enter is only tapped here; whether the dialog survived it is asked in the next step, after
    // the key has been handled.
    int escaped = RunCalendar({[&](HWND) { headless::TapKey(VK_RETURN); },
                               [&](HWND dialog) {
                                   openAfterEnter = IsWindow(dialog);
                                   headless::TapKey(VK_ESCAPE);
                               }});
    int closed = RunCalendar({[&](HWND dialog) { headless::RequestClose(dialog); }});
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(escaped, 2);
    EXPECT_EQ(closed, 2);
    // None of these ways out may write a holiday entry for the month shown.
    EXPECT_EQ(StoredHolidays(4), "<absent>");
}

TEST_F(CalendarDialogTest, TheHeadingsAreTheFirstCharacterOfEachDayName) {
    // Day names are stored from Sunday at 0, while the headings run from Monday. "Ł" takes two
    // bytes in UTF-8, so taking the first byte instead of the first character would fail here; an
    // empty name must give an empty heading.
    std::strcpy(app.dayNames[1], "Łunedì");  // Monday
    std::strcpy(app.dayNames[0], "");        // Sunday
    std::string monday{}, sunday{};
    RunCalendar({[&](HWND dialog) {
        monday = TextOf(dialog, kCalendarMondayHeader);
        sunday = TextOf(dialog, kCalendarSundayHeader);
    }});
    EXPECT_EQ(monday, "Ł");
    EXPECT_EQ(sunday, "");
}

TEST_F(CalendarDialogTest, TenOpeningsLeaveNoGdiObjectBehind) {
    // The count is taken only after one full opening, or objects made once and kept would look
    // like a leak.
    RunCalendar({[](HWND) { headless::TapKey(VK_ESCAPE); }});  // fonts and caches made once
    int before = platform::GdiObjectsInUse();
    for (int i = 0; i < 10; ++i)
        RunCalendar({[](HWND dialog) { SendMessage(dialog, WM_SYSCOLORCHANGE, 0, 0); },
                     [](HWND) { headless::TapKey(VK_ESCAPE); }});
    EXPECT_EQ(platform::GdiObjectsInUse(), before);
    // The brush belongs to the open dialog, so the shared field must be empty again once it has
    // closed.
    EXPECT_EQ(app.calendarBrush, HBRUSH{});
}

TEST_F(CalendarDialogTest, AChangeOfTheWindowColourRepaintsTheGridInIt) {
    const int element = COLOR_WINDOW;
    // System colours outlive the dialog, so the old one is saved first and put back before the
    // check, whatever its result.
    const COLORREF original = GetSysColor(COLOR_WINDOW);
    int green{};
    RunCalendar({[&](HWND) {
                     const int index = COLOR_WINDOW;
                     const COLORREF colour = RGB(0, 128, 0);
                     SetSysColors(1, &index, &colour);
                 },
                 [&](HWND dialog) { green = PixelsOf(dialog, 402, 0x008000); }});
    SetSysColors(1, &element, &original);
    EXPECT_GT(green, 0);
}

}  // namespace
