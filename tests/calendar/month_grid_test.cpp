// FillMonthGrid against the C++ library's own calendar, and the holiday
// flags it reads from the settings file.
#include <chrono>
#include <cstring>

#include "tests/calendar/calendar_fixture.h"

namespace {

using testing_support::CalendarFixture;
namespace chrono = std::chrono;

// Checks the month grid inside an open calendar dialog, because FillMonthGrid writes into that
// dialog's controls. Some tests compare the day cells and the title with expected texts; others
// store a holiday list first and then read app.holidayFlags, which FillMonthGrid sets for the
// month it lays out. The flags are global state, so a test reads them after the fill it is about
// and before another one.
class MonthGridTest : public CalendarFixture {
protected:
    // Runs `check` inside an open calendar dialog.
    void InCalendar(std::function<void(HWND)> check) { RunDialog(kCalendarDialog, CalendarDlgProc, {check}); }

    // The cells showing a number, as "day@cell" for the flagged ones.
    static std::string Flagged() {
        std::string flagged;
        // Index k stands for the control kCalendarFirstDayCell + k, so flag 0 is written as "401
        // ".
        for (int k = 0; k < kCalendarCells; ++k)
            if (app.holidayFlags[k]) flagged += std::to_string(k + kCalendarFirstDayCell) + " ";
        return flagged;
    }
};

// Compares one month's layout with the library's calendar; empty when they agree.
std::string Mismatch(HWND dialog, int month, int year) {
    chrono::year_month ym{chrono::year{year}, chrono::month{static_cast<unsigned>(month)}};
    // The ISO number runs from Monday 1 to Sunday 7; less one, it is the count of empty cells
    // before the 1st. Thursday, 1 February 1996, gives 3.
    int blanks = static_cast<int>(chrono::weekday{chrono::sys_days{ym / 1}}.iso_encoding()) - 1;
    int length = static_cast<int>(static_cast<unsigned>((ym / chrono::last).day()));
    FillMonthGrid(dialog, month, year);
    for (int k = 0; k < kCalendarCells; ++k) {
        char text[8];
        GetDlgItemText(dialog, kCalendarFirstDayCell + k, text, sizeof text);
        int day = k - blanks + 1;
        // Cells before the 1st and after the last day must hold five spaces, not an empty text.
        std::string wanted = day >= 1 && day <= length ? std::to_string(day) : "     ";
        if (wanted != text)
            return std::to_string(month) + "/" + std::to_string(year) + " cell " + std::to_string(401 + k) +
                   " shows '" + text + "', not '" + wanted + "'";
    }
    return "";
}

TEST_F(MonthGridTest, EveryMonthMatchesAnIndependentCalendar) {
    std::string first{};
    int months{};
    first.clear();
    months = 0;
    InCalendar([&](HWND dialog) {
        // A mismatch stops this loop and those of the years after it, so the text kept is that of
        // the earliest failure.
        auto check = [&, dialog](int year) {
            for (int month = 1; month <= 12 && first.empty(); ++month, ++months) first = Mismatch(dialog, month, year);
        };
        for (int year = 1900; year <= 2200; ++year) check(year);
        for (int year = 2201; year <= 9999; year += 97) check(year);
        check(9999);
    });
    EXPECT_EQ(first, "");
    // Shows that the later years were walked too: all 383 years make 4596 months, the 301
    // consecutive ones alone 3612.
    EXPECT_GT(months, 301 * 12);
}

TEST_F(MonthGridTest, TitleCarriesTheWholeMonthNameAndTheYear) {
    // 29 bytes, the longest a name slot holds, ending in a two-byte letter.
    std::strcpy(app.monthNames[4], "Maaaaaaaaaaaaaaaaaaaaaaaaaaé");
    // The length depends on the encoding of this source: with the last letter in one byte it would
    // be 28, short of the limit under test.
    ASSERT_EQ(std::strlen(app.monthNames[4]), 29u);
    std::string title{}, empty{};
    InCalendar([&](HWND dialog) {
        FillMonthGrid(dialog, 5, 9999);
        title = TextOf(dialog, kCalendarTitle);
        app.monthNames[5][0] = '\0';
        FillMonthGrid(dialog, 6, 1996);
        empty = TextOf(dialog, kCalendarTitle);
    });
    EXPECT_EQ(title, std::string(app.monthNames[4]) + " - 9999");
    EXPECT_EQ(empty, " - 1996");
}

struct HolidayCase {
    const char* list;
    int month;
    int year;
    const char* flagged;  // the flagged cells
};

// "." followed by `count` times `day.`
std::string Repeat(const char* piece, int count) {
    std::string text = ".";
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// A day counts only as a whole text between dots: ".5.25." flags both 5 and 25, while "1.25" and
// ".05." flag nothing. The 29th of February needs a leap year here, although the editor stores it
// in any year.
TEST_F(MonthGridTest, HolidayFlagsFollowTheStoredList) {
    // April 1996 begins on a Monday: day d is in cell 400 + d.
    static const std::string cutInsideADay = Repeat("10.", 32) + "25." + Repeat("11.", 4).substr(1);
    // The 98th character, the last one taken, is the 3 itself; its dot falls away and the day
    // still counts. In the other list it is the 2 of 25, and neither 2 nor 25 may be flagged.
    static const std::string cutAfterADay = Repeat("10.", 32) + "3." + Repeat("25.", 4).substr(1);
    const HolidayCase cases[] = {
        {".1.25.", 4, 1996, "401 425 "},
        {".5.25.", 4, 1996, "405 425 "},
        {".1.11.", 4, 1996, "401 411 "},
        {"", 4, 1996, ""},
        {"1.25", 4, 1996, ""},
        {".05.", 4, 1996, ""},
        {".29.", 2, 1996, "432 "},  // February 1996 begins on a Thursday
        {".29.", 2, 1997, ""},
        {cutInsideADay.c_str(), 4, 1996, "410 "},
        {cutAfterADay.c_str(), 4, 1996, "403 410 "},
    };
    ASSERT_GT(cutInsideADay.size(), 105u);
    ASSERT_EQ(cutInsideADay.substr(97, 2), "25");
    ASSERT_EQ(cutAfterADay.substr(97, 2), "3.");
    std::vector<std::string> flagged{};
    flagged.clear();
    for (const HolidayCase& each : cases) {
        StoreHolidays(each.month, each.list);
        static const HolidayCase* current;
        current = &each;
        InCalendar([&](HWND dialog) {
            FillMonthGrid(dialog, current->month, current->year);
            flagged.push_back(Flagged());
        });
    }
    // The results were pushed in the order of the cases, so the same index pairs them.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(flagged[i], cases[i].flagged) << cases[i].list;
}

// May has no list stored, so its fill has to clear the three flags that April's set.
TEST_F(MonthGridTest, ALaterMonthKeepsNoFlagOfAnEarlierOne) {
    StoreHolidays(4, ".1.2.3.");
    std::string flagged{};
    InCalendar([&](HWND dialog) {
        FillMonthGrid(dialog, 4, 1996);
        FillMonthGrid(dialog, 5, 1996);
        flagged = Flagged();
    });
    EXPECT_EQ(flagged, "");
}

}  // namespace
