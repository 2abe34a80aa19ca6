// The holidays editor: what Add takes and refuses, the order and form of the
// stored lists, the saves on leaving a month and on every way out.
#include <string>

#include "platform/dialogs.h"
#include "platform/gdi/device_context.h"
#include "tests/calendar/calendar_fixture.h"

namespace {

using testing_support::CalendarFixture;
using testing_support::DialogStep;
namespace headless = platform::headless;

// Drives the holidays dialog with window messages and keys, then compares its list, its beeps and
// the stored text with what is expected. A test puts a list in the settings file, picks the month
// through the clock's date and hands RunHolidays its steps. These act while the dialog is modal
// and leave their findings in captured locals, which are checked once it has returned. A sent
// message has done its work by the next statement, while a tapped key is queued and shows its
// effect only after the step.
class HolidaysTest : public CalendarFixture {
protected:
    // Gives 2 when the dialog closed through Close, Escape or Enter, and -7 when the steps ran out
    // with it still open.
    int RunHolidays(std::vector<DialogStep> steps) {
        return RunDialog(kHolidaysDialog, HolidaysDlgProc, std::move(steps));
    }

    static HWND Combo(HWND dialog) { return GetDlgItem(dialog, kHolidaysDayList); }

    // CB_GETLBTEXT is told no buffer size, so an entry has to fit in 127 characters; the longest
    // here has 30. With a comma after every entry, an empty list is "" and a single empty entry
    // would be ",".
    static std::string Entries(HWND dialog) {
        std::string entries;
        HWND combo = Combo(dialog);
        for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
            char entry[128];
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), MakeFarPointer(entry));
            entries += std::string(entry) + ",";
        }
        return entries;
    }

    // Sends the button's command without a click, so the entry is taken or refused by the time
    // this returns. The focus is not moved here: where it is afterwards is the dialog's doing.
    static void Add(HWND dialog, const char* text) {
        SetWindowText(Combo(dialog), text);
        SendMessage(dialog, WM_COMMAND, kHolidaysAddButton, 0);
    }
};

// SetUp left the clock on 22 April 1996. The list box counts months from 0 and app.holidaysMonth
// from 1, so April is 3 in one and 4 in the other.
TEST_F(HolidaysTest, OpensOnTheClocksMonthWithItsStoredDays) {
    StoreHolidays(4, ".1.25.");
    LRESULT selected{};
    std::string entries{}, firstMonth{};
    RunHolidays({[&](HWND dialog) {
        selected = SendDlgItemMessage(dialog, kHolidaysMonthList, LB_GETCURSEL, 0, 0);
        char name[32];
        SendDlgItemMessage(dialog, kHolidaysMonthList, LB_GETTEXT, 0, MakeFarPointer(name));
        firstMonth = name;
        entries = Entries(dialog);
    }});
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(firstMonth, "January");
    EXPECT_EQ(entries, "1,25,");
    EXPECT_EQ(app.holidaysMonth, 4);
}

// One entry typed into an empty list. A refusal shows as one beep and the text left in the field,
// an acceptance as no beep and an emptied field.
struct AddCase {
    int month;
    const char* typed;
    bool accepted;
    const char* entries;
};

// Runs 22 dialogs, eleven entries in a leap and in a common year. They are ended with -7 and so
// store nothing: "5x" comes after "07" for the same month and still expects "5," alone. The number
// is read from the front, so "5x" is 5 and "x5" is no day.
TEST_F(HolidaysTest, AddTakesTheDaysOfTheMonthAndBeepsAtTheRest) {
    const AddCase cases[] = {
        {2, "29", true, "29,"}, {2, "30", false, ""},  // in common and leap years alike
        {4, "31", false, ""},   {5, "31", true, "31,"}, {4, "0", false, ""},   {4, "-1", false, ""}, {4, "", false, ""},
        {4, "07", true, "7,"},  {4, "5x", true, "5,"},  {4, " 9", true, "9,"}, {4, "x5", false, ""},
    };
    const AddCase* current{};
    std::string entries{}, textAfter{};
    int beeps{};
    bool focusInCombo{};
    for (int year : {1996, 1997})
        for (const AddCase& each : cases) {
            current = &each;
            SetDate(year, each.month, 10);
            // Counts from zero for each case, so that BeepAt(0) below is this case's own beep.
            platform::ClearBeeps();
            RunHolidays({[&](HWND dialog) {
                Add(dialog, current->typed);
                entries = Entries(dialog);
                char text[16];
                GetWindowText(Combo(dialog), text, sizeof text);
                textAfter = text;
                beeps = platform::BeepCount();
                focusInCombo = GetFocus() == Combo(dialog) || IsChild(Combo(dialog), GetFocus());  // or its edit field
            }});
            SCOPED_TRACE(std::to_string(year) + " month " + std::to_string(each.month) + " typed '" + each.typed + "'");
            EXPECT_EQ(entries, each.entries);
            EXPECT_EQ(beeps, each.accepted ? 0 : 1);
            EXPECT_EQ(textAfter, each.accepted ? "" : each.typed);
            if (each.accepted) {
                EXPECT_TRUE(focusInCombo);
            } else {
                EXPECT_EQ(platform::BeepAt(0)->type, MB_ICONEXCLAMATION);
            }
        }
}

// The twenty stored days take 52 characters and May does have a 22nd, so it is the number of
// entries that makes Add refuse it.
TEST_F(HolidaysTest, TheTwentyFirstDayIsTheLastThatAddTakes) {
    SetDate(1996, 5, 10);
    std::string twenty = ".";
    for (int day = 1; day <= 20; ++day) twenty += std::to_string(day) + ".";
    StoreHolidays(5, twenty.c_str());
    LRESULT countAfterFirst{}, countAfterSecond{};
    RunHolidays({[&](HWND dialog) {
        Add(dialog, "21");
        countAfterFirst = SendMessage(Combo(dialog), CB_GETCOUNT, 0, 0);
        Add(dialog, "22");
        countAfterSecond = SendMessage(Combo(dialog), CB_GETCOUNT, 0, 0);
    }});
    EXPECT_EQ(countAfterFirst, 21);
    EXPECT_EQ(countAfterSecond, 21);
    EXPECT_EQ(platform::BeepCount(), 1);
}

// Text order puts "10" before "2" and "9"; the stored value follows the list, duplicates included.
TEST_F(HolidaysTest, DaysSortAsTextDuplicatesStayAndCloseStoresThem) {
    SetDate(1996, 5, 10);
    std::string entries{};
    int result = RunHolidays({[&](HWND dialog) {
        for (const char* day : {"9", "10", "2", "10"}) Add(dialog, day);
        entries = Entries(dialog);
        SendMessage(dialog, WM_COMMAND, kHolidaysCloseButton, 0);
    }});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(entries, "10,10,2,9,");
    EXPECT_EQ(StoredHolidays(5), ".10.10.2.9.");
}

TEST_F(HolidaysTest, DelTakesTheSelectedDayAndBeepsWithoutOne) {
    StoreHolidays(4, ".1.25.");
    std::string entries{};
    RunHolidays({[&](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, kHolidaysDeleteButton, 0);  // nothing selected
        // The later entry goes first: with 25 gone from index 1, the 1 is still at index 0.
        SendMessage(Combo(dialog), CB_SETCURSEL, 1, 0);
        SendMessage(dialog, WM_COMMAND, kHolidaysDeleteButton, 0);
        SendMessage(Combo(dialog), CB_SETCURSEL, 0, 0);
        SendMessage(dialog, WM_COMMAND, kHolidaysDeleteButton, 0);
        entries = Entries(dialog);
        headless::TapKey(VK_ESCAPE);
    }});
    EXPECT_EQ(platform::BeepCount(), 1);
    EXPECT_EQ(entries, "");
    EXPECT_EQ(StoredHolidays(4), "");  // the key stays, empty
}

// Of ".05.1..40." the 05 is written back as 5, the gap between two dots gives nothing and 40 is
// dropped. Reading ".5.1." again sorts it as text, hence "1,5," on the return to April.
TEST_F(HolidaysTest, LeavingAMonthStoresItBeforeTheNextOneShows) {
    StoreHolidays(4, ".05.1..40.");
    StoreHolidays(5, ".8.");
    std::string storedOnLeaving{}, mayEntries{}, aprilAgain{};
    RunHolidays({[&](HWND) { headless::TapKey(VK_DOWN); },  // the month list has the focus
                 [&](HWND dialog) {
                     storedOnLeaving = StoredHolidays(4);
                     mayEntries = Entries(dialog);
                     headless::TapKey(VK_UP);
                 },
                 [&](HWND dialog) { aprilAgain = Entries(dialog); }});
    EXPECT_EQ(storedOnLeaving, ".5.1.");  // in the list's text order: "05" before "1"
    EXPECT_EQ(mayEntries, "8,");
    EXPECT_EQ(aprilAgain, "1,5,");
}

TEST_F(HolidaysTest, EscapeAndEnterBothStoreAndClose) {
    SetDate(1996, 6, 10);
    int escaped = RunHolidays({[](HWND dialog) {
        Add(dialog, "3");
        headless::TapKey(VK_ESCAPE);
    }});
    EXPECT_EQ(escaped, 2);
    EXPECT_EQ(StoredHolidays(6), ".3.");
    // Opens on the list the first run stored, so 4 joins 3.
    int entered = RunHolidays({[](HWND dialog) {
        SetFocus(Combo(dialog));
        Add(dialog, "4");
        headless::TapKey(VK_RETURN);
    }});
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(StoredHolidays(6), ".3.4.");
}

// The editor allows February 29 days whatever the year, so the save keeps 29 and drops 30, though
// the list shows both.
TEST_F(HolidaysTest, AHandMadeTwentyNinthOfFebruaryOutlivesALookAtFebruary) {
    SetDate(1997, 2, 10);
    StoreHolidays(2, ".29.30.");
    std::string entries{};
    RunHolidays({[&](HWND dialog) {
        entries = Entries(dialog);
        headless::TapKey(VK_ESCAPE);
    }});
    EXPECT_EQ(entries, "29,30,");
    EXPECT_EQ(StoredHolidays(2), ".29.");
}

// 4294967301 is 2^32 + 5 and -4294967291 is 5 - 2^32: cut to 32 bits, both would turn into 5 and
// be saved as days. The list shows the texts as they stand; the save keeps the real 5 alone.
TEST_F(HolidaysTest, HandEditedEntriesNeverOverrunAndOnlyDaysAreKept) {
    SetDate(1996, 3, 10);
    StoreHolidays(3, ".123456789012345678901234567890.4294967301.-4294967291.5.");
    std::string entries{};
    RunHolidays({[&](HWND dialog) {
        entries = Entries(dialog);
        headless::TapKey(VK_ESCAPE);
    }});
    EXPECT_EQ(entries, "-4294967291,123456789012345678901234567890,4294967301,5,");
    EXPECT_EQ(StoredHolidays(3), ".5.");
}

TEST_F(HolidaysTest, ALongValueIsNeverCutInsideADay) {
    // 32 tens fill 97 characters; the cut at 98 falls inside the 25 after them.
    std::string list = ".";
    for (int i = 0; i < 32; ++i) list += "10.";
    list += "25.11.11.11.11.";
    StoreHolidays(4, list.c_str());
    std::string entries{};
    RunHolidays({[&](HWND dialog) {
        entries = Entries(dialog);
        // Goes round Add, which would refuse with so many entries. The 3 sorts after the tens and
        // would bring the value from 97 characters to 99, over the limit of 98.
        SendMessage(Combo(dialog), CB_ADDSTRING, 0, MakeFarPointer("3"));
        headless::TapKey(VK_ESCAPE);
    }});
    std::string tens;
    for (int i = 0; i < 32; ++i) tens += "10,";
    EXPECT_EQ(entries, tens);
    // Saved whole: the tens that fit in what a reader takes, the 3 after them dropped.
    std::string stored = StoredHolidays(4);
    EXPECT_LE(stored.size(), 98u);
    EXPECT_EQ(stored, list.substr(0, 97));
}

TEST_F(HolidaysTest, TenOpeningsLeaveNoGdiObjectBehind) {
    // A first opening before the count puts anything made once and kept into the baseline.
    RunHolidays({[](HWND) { headless::TapKey(VK_ESCAPE); }});
    int before = platform::GdiObjectsInUse();
    for (int i = 0; i < 10; ++i) RunHolidays({[](HWND) { headless::TapKey(VK_ESCAPE); }});
    EXPECT_EQ(platform::GdiObjectsInUse(), before);
}

}  // namespace
