// The alarm time dialog on the running clock: what its fields show, what OK
// and Cancel store, and the alarm it sets ringing at the next tick.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialogs.h"
#include "resources/kezdlg.h"
#include "tests/dialogs/clock_dialog_fixture.h"

namespace {

using testing_support::ClockDialogFixture;
namespace headless = platform::headless;

// Each test is a list of stages that RunStages plays on the running clock. Open posts a message,
// so the dialog exists from the next stage on, and the keys and clicks a stage sends are likewise
// acted on after it ends. That is why opening, filling in and checking sit in separate stages. The
// dialog and the tests meet in app.alarmHour and app.alarmMinute: the dialog shows them when it
// opens and writes them on OK.
constexpr const char* kCaption = "Alarm";

class AlarmDialogTest : public ClockDialogFixture {
protected:
    static std::string FieldText(int id) {
        char text[32] = "";
        GetDlgItemText(Dialog(kCaption), id, text, sizeof text);
        return text;
    }

    // The focused field's text replaced by typing.
    static void Retype(const char* text) {
        // End puts the caret after the last character, so that Backspace can remove the whole
        // text. Six are enough for the longest number a field shows here, 65535 with five digits.
        headless::TapKey(VK_END);
        for (int i = 0; i < 6; ++i) headless::TapKey(VK_BACK);
        headless::TypeText(text);
    }

    // A click in the hour field, a new hour, Tab, a new minute.
    static void TypeTime(const char* hour, const char* minute) {
        // The click picks the hour field and Tab must then lead to the minute field, so this
        // relies on the dialog's tab order as well.
        ClickAt(CenterOf(Item(kCaption, kAlarmHourField)));
        Retype(hour);
        headless::TapKey(VK_TAB);
        Retype(minute);
    }
};

TEST_F(AlarmDialogTest, FieldsShowTheStoredTimeWithAtLeastTwoDigits) {
    struct Case {
        uint16_t hour;
        uint16_t minute;
        const char* hourText;
        const char* minuteText;
    };
    static const Case kCases[] = {
        {24, 0, "24", "00"}, {7, 5, "07", "05"}, {65535, 123, "65535", "123"},  // a hand-edited file, shown whole
    };
    std::vector<Stage> stages;
    for (const Case& c : kCases) {
        // The case is captured by value, so each stage keeps its own copy when it runs, long after
        // this loop has ended.
        stages.push_back([this, c] {
            app.alarmHour = c.hour;
            app.alarmMinute = c.minute;
            Open(kAlarmDialog, AlarmDlgProc);
        });
        stages.push_back([c] {
            EXPECT_EQ(FieldText(kAlarmHourField), c.hourText);
            EXPECT_EQ(FieldText(kAlarmMinuteField), c.minuteText);
            headless::TapKey(VK_RETURN);  // OK reads back what it showed
        });
        // A stage of its own, as the Enter queued by the one before has been handled by now. OK
        // has to give back the same numbers, even 65535 and 123, which are no time of day.
        stages.push_back([c] {
            EXPECT_EQ(app.alarmHour, c.hour);
            EXPECT_EQ(app.alarmMinute, c.minute);
        });
    }
    RunStages(stages);
    EXPECT_EQ(opened.count, 3);
    EXPECT_EQ(opened.lastResult, IDOK);
}

TEST_F(AlarmDialogTest, TypedTimeIsStoredUnsavedAndShownAtTheNextOpeningAndCancelKeepsIt) {
    std::string shownAgain[2]{};
    RunStages({
        [&] { Open(kAlarmDialog, AlarmDlgProc); },
        [&] {
            TypeTime("7", "5");
            headless::TapKey(VK_RETURN);
        },
        [&] { Open(kAlarmDialog, AlarmDlgProc); },
        [&] {
            shownAgain[0] = FieldText(kAlarmHourField);
            shownAgain[1] = FieldText(kAlarmMinuteField);
            TypeTime("8", "9");
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(opened.lastResult, IDCANCEL);
    EXPECT_EQ(app.alarmHour, 7);
    EXPECT_EQ(app.alarmMinute, 5);
    EXPECT_EQ(shownAgain[0], "07");
    EXPECT_EQ(shownAgain[1], "05");
    EXPECT_EQ(File().find("Alarm Hour=7"), std::string::npos);  // the setup dialog's OK saves
}

// The dialog leaves the focus on itself as it opens: the first Tab goes to
// the first tab stop, OK, not to the second, Cancel; Enter then presses OK.
TEST_F(AlarmDialogTest, TheFirstTabGoesToTheFirstTabStop) {
    int focusId{};
    RunStages({
        [&] { Open(kAlarmDialog, AlarmDlgProc); },
        [&] { headless::TapKey(VK_TAB); },
        [&] {
            focusId = GetDlgCtrlID(GetFocus());
            headless::TapKey(VK_RETURN);
        },
    });
    EXPECT_EQ(focusId, IDOK);
    EXPECT_EQ(opened.lastResult, IDOK);
}

// The frame around both fields lies over the minute field; the click goes
// through it to the field.
TEST_F(AlarmDialogTest, AClickOnTheMinuteFieldGivesItTheFocus) {
    HWND focus{}, minuteField{};
    RunStages({
        [&] { Open(kAlarmDialog, AlarmDlgProc); },
        [&] { ClickAt(CenterOf(Item(kCaption, kAlarmMinuteField))); },
        [&] {
            focus = GetFocus();
            minuteField = Item(kCaption, kAlarmMinuteField);
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_NE(minuteField, HWND{});
    EXPECT_EQ(focus, minuteField);
}

TEST_F(AlarmDialogTest, OkTakesTheFieldsUncheckedAndAnythingButANumberAsZero) {
    struct Case {
        const char* hourText;
        const char* minuteText;
        uint16_t hour;
        uint16_t minute;
    };
    // An empty or blank text, one that begins with a letter and a negative number each give 0,
    // without touching the other field. 31 and 99 are stored as they are, as OK checks no range.
    static const Case kCases[] = {
        {"", "30", 0, 30},
        {"7", "x5", 7, 0},
        {"-3", " ", 0, 0},
        {"31", "99", 31, 99},
    };
    std::vector<Stage> stages;
    for (const Case& c : kCases) {
        stages.push_back([this] { Open(kAlarmDialog, AlarmDlgProc); });
        stages.push_back([c] {
            // The text is set directly instead of typed, so OK meets exactly the text of the case.
            SetDlgItemText(Dialog(kCaption), kAlarmHourField, c.hourText);
            SetDlgItemText(Dialog(kCaption), kAlarmMinuteField, c.minuteText);
            headless::TapKey(VK_RETURN);
        });
        stages.push_back([c] {
            SCOPED_TRACE(testing::Message() << '"' << c.hourText << "\" : \"" << c.minuteText << '"');
            EXPECT_EQ(app.alarmHour, c.hour);
            EXPECT_EQ(app.alarmMinute, c.minute);
        });
    }
    RunStages(stages);
    EXPECT_EQ(opened.count, 4);
}

TEST_F(AlarmDialogTest, AnAlarmSetToTheCurrentMinuteRingsAtTheNextTick) {
    SetTime(9, 5, 7);
    int beepsBefore{};
    int beepsAfterTick{};
    uint8_t counterBefore{};
    uint8_t counterAfterTick{};
    RunStages({
        [&] { Open(kAlarmDialog, AlarmDlgProc); },
        [&] {
            TypeTime("9", "5");
            headless::TapKey(VK_RETURN);
        },
        [&] {
            beepsBefore = platform::BeepCount();
            counterBefore = app.alarmCounter;
            headless::Wait(1000);
        },
        [&] {
            beepsAfterTick = platform::BeepCount();
            counterAfterTick = app.alarmCounter;
        },
    });
    EXPECT_EQ(app.alarmHour, 9);
    EXPECT_EQ(app.alarmMinute, 5);
    EXPECT_EQ(beepsAfterTick - beepsBefore, 1);
    EXPECT_GE(counterBefore, 1);                     // armed
    EXPECT_EQ(counterAfterTick, counterBefore + 1);  // the beep is the alarm's
}

}  // namespace
