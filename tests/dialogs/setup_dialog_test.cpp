// The setup dialog as the user meets it: opened from the clock, a format
// picked from the previews, the two switches, OK, Cancel and Exit.
#include <cstdio>
#include <cstring>

#include "platform/system/log.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

using testing_support::DialogScenario;
namespace headless = platform::headless;

// The class adds nothing of its own to the fixture. Each test hands RunClock a list of steps that
// click and type in the dialogs while the clock runs. The steps copy what they see into locals,
// and most checks follow once the run has returned, when the dialogs are gone. The tests share the
// global app state and the settings file, so a test that loops over cases resets both before each
// run, and writes its own settings only after that.
class SetupDialogTest : public DialogScenario {};

// Reads the live window rectangle at each call, so a test can compare the clock before, during and
// after a dialog. The right edge is exclusive, so right minus left is the width.
RECT ClockRect() {
    RECT rect{};
    GetWindowRect(app.hwndClock, &rect);
    return rect;
}

TEST_F(SetupDialogTest, F1AndADoubleClickOpenItWithEveryPreviewAndTheStoredFormatSelected) {
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "F1" : "double click");
        ResetAppState();
        platform::DiscardProfiles();
        std::vector<std::string> rows{};
        int selected{};
        std::string date{}, credits{};
        UINT beep{}, top{};
        rows.clear();
        bool key{};
        key = byKey;
        RunClock({
            [&] {
                // Returning the void call ends the step here for the double click. The F1 path
                // clicks the clock first, because a key press goes to the window that has the
                // focus.
                if (!key) return OpenSetupByDoubleClick();
                POINT caption = CenterOf(app.hwndClock);
                headless::Click(caption.x, caption.y);
                headless::TapKey(VK_F1);
            },
            [&] {
                HWND setup = SetupBox();
                // A failed ASSERT inside a lambda leaves only that step, not the test. The rows
                // then stay empty, and the size check after the run stops the test before it
                // indexes them.
                ASSERT_NE(setup, HWND{});
                rows = Rows(setup, kSetupFormatList);
                selected = Selected(setup, kSetupFormatList);
                date = ItemText(setup, kSetupBuildDate);
                credits = ItemText(setup, kSetupFirstCreditsLine) + "|" + ItemText(setup, kSetupSecondCreditsLine) +
                          "|" + ItemText(setup, kSetupThirdCreditsLine);
                beep = IsDlgButtonChecked(setup, kSetupBeepOnHourBox);
                top = IsDlgButtonChecked(setup, kSetupAlwaysOnTopBox);
            },
        });
        ASSERT_EQ(rows.size(), 9u);
        // The text stops after the tens digit of the seconds, so the check holds for 09:05:00 to
        // 09:05:09 however many ticks pass while the dialog opens.
        EXPECT_NE(rows[2].find("Apr 22, Mon 1996, 09:05:0"), std::string::npos) << rows[2];
        EXPECT_NE(rows[5].find("09:05:0"), std::string::npos) << rows[5];
        EXPECT_EQ(rows[5].find('$'), std::string::npos) << "previews are expansions, not format texts";
        // List rows count from 0 and stored format numbers from 1, so format 3 is row 2.
        EXPECT_EQ(selected, 2);
        EXPECT_EQ(date, "Apr 22 1996");
        EXPECT_EQ(credits, "devezar 2.02|Time display|A clock in its caption bar");
        EXPECT_EQ(beep, BST_CHECKED);
        EXPECT_EQ(top, BST_CHECKED);
    }
}

TEST_F(SetupDialogTest, PickingARowAndOkShowsItAtOnceResizesAndSaves) {
    int widthBefore{}, widthInDialog{};
    RunClock({
        [&] {
            widthBefore = ClockRect().right - ClockRect().left;
            OpenSetupByDoubleClick();
        },
        [&] { ClickRow(SetupBox(), kSetupFormatList, 5); },
        [&] {
            // Measured before the OK click in the same step, with row 5 already picked, so it
            // shows whether the selection alone resizes the clock.
            widthInDialog = ClockRect().right - ClockRect().left;
            ClickItem(SetupBox(), IDOK);
        },
        [&] {},
    });
    EXPECT_STREQ(app.currentFormat, "$h2:$n2:$s2");
    // Row 5 becomes format number 6, which is saved as Format7=6, and its text stands under the
    // key 6.
    EXPECT_EQ(app.formatNumber, 6);
    EXPECT_EQ(widthInDialog, widthBefore);  // nothing changes before OK
    // The clock window is still there after this run, so its new width can be read directly. The
    // time alone is shorter than the default text with its date.
    EXPECT_LT(ClockRect().right - ClockRect().left, widthBefore);
    EXPECT_NE(std::string(app.displayText).find("09:05:"), std::string::npos) << app.displayText;
    EXPECT_TRUE(FileHas("Format7=6"));
    EXPECT_TRUE(FileHas("6=$h2:$n2:$s2"));
}

TEST_F(SetupDialogTest, TheThreeStateBoxSavesBeepZeroOneOrTwo) {
    struct Case {
        int clicks;
        const char* saved;
    };
    // The box starts checked from Beep=1 and cycles checked, third state, cleared, checked. One
    // click therefore saves 2, two clicks save 0 and three come back to 1.
    for (Case c : {Case{1, "Beep=2"}, Case{2, "Beep=0"}, Case{3, "Beep=1"}}) {
        SCOPED_TRACE(c.clicks);
        ResetAppState();
        platform::DiscardProfiles();
        WriteSettings("Format7=3\nBeep=1\nTop=1\n");
        int clicks{};
        clicks = c.clicks;
        RunClock({
            [&] { OpenSetupByDoubleClick(); },
            [&] {
                for (int i = 0; i < clicks; ++i) {
                    // The pause is longer than the usual 500 ms double click time, so each click
                    // on the same box counts as a single one.
                    headless::Wait(600);
                    ClickItem(SetupBox(), kSetupBeepOnHourBox);
                }
            },
            [&] { ClickItem(SetupBox(), IDOK); },
        });
        EXPECT_TRUE(FileHas(c.saved)) << File();
    }
}

TEST_F(SetupDialogTest, ClearingAlwaysOnTopLeavesTheTopmostLayerAtOnce) {
    bool topmostBefore{}, topmostAfterOk{};
    RunClock({
        [&] {
            // Before a dialog opens, the clock is taken to be the window at index 0. After OK the
            // step looks for it by handle instead, so its place in the window order does not
            // matter.
            topmostBefore = headless::WindowAt(0).topmost;
            OpenSetupByDoubleClick();
        },
        [&] { ClickItem(SetupBox(), kSetupAlwaysOnTopBox); },
        [&] { ClickItem(SetupBox(), IDOK); },
        [&] {
            for (int i = 0; i < headless::WindowCount(); ++i)
                if (headless::WindowAt(i).window == app.hwndClock) topmostAfterOk = headless::WindowAt(i).topmost;
        },
    });
    EXPECT_TRUE(topmostBefore);
    EXPECT_FALSE(topmostAfterOk);
    EXPECT_EQ(app.alwaysOnTop, 0);
    EXPECT_TRUE(FileHas("Top=0"));
}

TEST_F(SetupDialogTest, CancelChangesNothingOnScreenOrInTheFile) {
    RECT before{}, after{};
    std::string fileBefore{};
    RunClock({
        [&] {
            platform::SyncProfiles();
            before = ClockRect();
            OpenSetupByDoubleClick();
        },
        [&] {
            // All three settings are changed so that Cancel has something to drop: an OK here
            // would give format 6, a cleared topmost switch and a beep value of 2.
            ClickRow(SetupBox(), kSetupFormatList, 5);
            headless::Wait(600);
            ClickItem(SetupBox(), kSetupAlwaysOnTopBox);
            headless::Wait(600);
            ClickItem(SetupBox(), kSetupBeepOnHourBox);
        },
        [&] { ClickItem(SetupBox(), IDCANCEL); },
        [&] { after = ClockRect(); },
    });
    EXPECT_EQ(SetupBox(), HWND{});
    EXPECT_EQ(app.formatNumber, 3);
    EXPECT_STREQ(app.currentFormat, DefaultFormats[2]);
    EXPECT_EQ(app.beepCount, 1);
    EXPECT_EQ(app.alwaysOnTop, 1);
    // RECT is four integers of the same size without padding, so comparing the bytes compares
    // position and size at once.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(FileHas("Format7=3"));
    EXPECT_TRUE(FileHas("Top=1"));
}

TEST_F(SetupDialogTest, ExitEndsTheProgramWithCodeZeroAndSavesNothing) {
    std::string before{};
    int warnings = platform::WarningCount();
    int result = RunClock({
        [&] {
            platform::SyncProfiles();
            OpenSetupByDoubleClick();
        },
        [&] {
            // Picks another row first, so that a save on Exit would show up as Format7=6 instead
            // of the 3 expected below.
            ClickRow(SetupBox(), kSetupFormatList, 5);
            headless::Wait(600);
            ClickItem(SetupBox(), kSetupExitButton);
            headless::Wait(5000);  // never reached: Exit ends the loop
        },
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(app.hwndClock));
    EXPECT_EQ(headless::WindowCount(), 0);
    EXPECT_EQ(app.formatNumber, 3);
    EXPECT_TRUE(FileHas("Format7=3"));
    // The count is compared with the one taken before the run, so warnings from earlier tests do
    // not matter.
    EXPECT_EQ(platform::WarningCount(), warnings);
}

// OK without a selection leaves formatNumber at -1, even after a Cancel; so
// does a selected key that vanished from the file while the dialog was open.
TEST_F(SetupDialogTest, OkWithoutAUsableSelectionBeepsAndStaysOpen) {
    struct Case {
        const char* name;
        void (*spoil)();
    };
    // Setting the list's selection to -1 clears it. Writing a null value deletes the key, here key
    // 3, which belongs to the selected format.
    const Case cases[] = {
        {"no selection",
         [] { SendDlgItemMessage(SetupBox(), kSetupFormatList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); }},
        {"key gone", [] { WritePrivateProfileString("Format7", "3", nullptr, "devezar.ini"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAppState();
        platform::DiscardProfiles();
        platform::ClearBeeps();
        WriteSettings("Format7=3\nBeep=0\nTop=1\n");
        void (*spoil)() = c.spoil;
        bool openAfterOk{};
        RunClock({
            [&] { OpenSetupByDoubleClick(); },
            [&] {
                // Runs only once the dialog is open and its list filled, so the list still offers
                // the row whose key has just gone.
                spoil();
                ClickItem(SetupBox(), IDOK);
            },
            [&] {
                openAfterOk = SetupBox() != HWND{};
                // The refused OK left the dialog open, so Cancel has to close it. The format text
                // is unchanged afterwards although the number stays at -1.
                ClickItem(SetupBox(), IDCANCEL);
            },
        });
        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(WarningBeeps(), 1);
        EXPECT_EQ(app.formatNumber, -1);
        EXPECT_STREQ(app.currentFormat, DefaultFormats[2]);
    }
}

// OK writes what the boxes show, not what was read. Beep=3 appears as the third state and is saved
// as 2; Top=2 appears as checked and is saved as 1.
TEST_F(SetupDialogTest, StoredSwitchValuesTheBoxesCannotShowKeepTheirMeaning) {
    WriteSettings("Format7=3\nBeep=3\nTop=2\n");
    UINT beep{}, top{};
    RunClock({
        [&] { OpenSetupByDoubleClick(); },
        [&] {
            beep = IsDlgButtonChecked(SetupBox(), kSetupBeepOnHourBox);
            top = IsDlgButtonChecked(SetupBox(), kSetupAlwaysOnTopBox);
            ClickItem(SetupBox(), IDOK);
        },
    });
    EXPECT_EQ(beep, BST_INDETERMINATE);
    EXPECT_EQ(top, BST_CHECKED);
    EXPECT_TRUE(FileHas("Beep=2"));
    EXPECT_TRUE(FileHas("Top=1"));
}

// An FNV-1a style hash that takes in a whole pixel at a time, with unsigned overflow wrapping as
// intended. It reads the screen and not the window, so anything lying over the clock would be
// hashed too.
uint32_t ClockPixelsHash() {
    RECT rect = ClockRect();
    uint32_t hash = 2166136261u;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) hash = (hash ^ headless::ScreenPixel(x, y)) * 16777619u;
    return hash;
}

TEST_F(SetupDialogTest, TheClockKeepsTickingUnderThreeNestedDialogs) {
    // Format 6 shows hours, minutes and seconds, so two seconds of waiting must change the pixels.
    WriteSettings("Format7=6\nBeep=0\nTop=1\n");
    uint32_t first{}, second{};
    bool pickerOpen{};
    RunClock({
        [&] { OpenSetupByDoubleClick(); },
        [&] { ClickItem(SetupBox(), kSetupFormatsButton); },
        [&] { ClickItem(Formats(), kFormatsVariablesButton); },
        [&] {
            pickerOpen = Front("Variables") != HWND{};
            first = ClockPixelsHash();
            headless::Wait(2000);
        },
        [&] {
            second = ClockPixelsHash();
            // Each Escape closes the front dialog: first the variables picker, then the formats
            // editor, then the setup dialog.
            headless::TapKey(VK_ESCAPE);
            headless::TapKey(VK_ESCAPE);
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_TRUE(pickerOpen);
    EXPECT_NE(first, second);
}

// The alarm's box opens from a tick while the setup dialog is up; Exit
// pressed under the box destroys the clock, the box and the dialog with it.
TEST_F(SetupDialogTest, ExitUnderTheAlarmBoxEndsTheProgramCleanly) {
    WriteSettings("Format7=6\nBeep=0\nTop=1\nAlarm Hour=9\nAlarm Min=6\n");
    // Ten seconds before the alarm minute 09:06, so the 40 second wait below reaches about half a
    // minute into it.
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 50);
    bool boxSeen{};
    boxSeen = false;
    int warnings = platform::WarningCount();
    int result = RunClock({
        [&] { OpenSetupByDoubleClick(); },
        [&] { headless::Wait(40 * 1000); },  // into the alarm minute, until the box opens
        [&] {
            boxSeen = headless::FindWindowByTitle("KEZ Time") != HWND{};
            ClickItem(SetupBox(), kSetupExitButton);
            headless::Wait(5000);
        },
    });
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(headless::WindowCount(), 0);
    EXPECT_EQ(platform::WarningCount(), warnings);
}

// The alarm's box can open inside the previews' fill (each preview is an
// expansion) with the setup dialog usable under it: its commands wait for
// the fill, so a nested refill cannot add the rows twice.
TEST_F(SetupDialogTest, CommandsUnderTheAlarmBoxWaitForTheFill) {
    WriteSettings("Format7=6\nBeep=0\nTop=1\nAlarm Hour=9\nAlarm Min=6\n");
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 50);
    bool boxInFill{}, buttonClear{}, editorOpened{};
    size_t rows{};
    boxInFill = buttonClear = editorOpened = false;
    RunClock({
        [&] { OpenSetupByDoubleClick(); },
        [&] {
            // Ticks in the alarm minute count towards the 30th ring.
            if (app.alarmCounter < 24) {
                // Waits a second and repeats the step until the counter reaches 24. The box opens
                // at the 30th ring, so six are left, which the nine previews of the refill can
                // supply.
                headless::Wait(1000);
                return Repeat();
            }
            ClickItem(SetupBox(), kSetupFormatsButton);
        },
        [&] { ClickItem(Formats(), IDCANCEL); },  // the refill rings the alarm
        [&] {
            HWND box = headless::FindWindowByTitle("KEZ Time");
            // The filling flag shows that the box opened from inside the fill and not from an
            // ordinary tick.
            boxInFill = box != HWND{} && app.setupFilling;
            RECT boxRect{};
            GetWindowRect(box, &boxRect);
            POINT button = CenterOf(GetDlgItem(SetupBox(), kSetupFormatsButton));
            // The button's centre must lie outside the box. Otherwise the click would land on the
            // box, and an editor that stays closed would prove nothing about waiting.
            buttonClear = button.x < boxRect.left || button.x >= boxRect.right || button.y < boxRect.top ||
                          button.y >= boxRect.bottom;
            ClickItem(SetupBox(), kSetupFormatsButton);
        },
        [&] {
            editorOpened = Formats() != HWND{};
            if (editorOpened) ClickItem(Formats(), IDCANCEL);
            headless::Wait(600);
            headless::RequestClose(headless::FindWindowByTitle("KEZ Time"));  // it lies under the dialog now
        },
        [&] {
            // Counted after the box has been asked to close, so the interrupted fill can finish. A
            // nested refill would have left more than nine rows.
            rows = Rows(SetupBox(), kSetupFormatList).size();
            ClickItem(SetupBox(), IDCANCEL);
        },
    });
    EXPECT_TRUE(boxInFill);
    EXPECT_TRUE(buttonClear);
    EXPECT_FALSE(editorOpened);
    EXPECT_EQ(rows, 9u);
}

// A dialog that cannot be created is not confirmed: nothing is saved, and
// the clock still fits itself to its text.
TEST_F(SetupDialogTest, ADialogThatCannotBeCreatedSavesNothingButResizes) {
    platform::ResourceTable noDialogs{};
    // Keeps the icons and offers no dialogs at all, so only the creation of dialogs fails.
    noDialogs = {ProgramResources().icons, ProgramResources().iconCount, nullptr, 0};
    int widthBefore{}, widthAfter{};
    RunClock({
        [&] {
            widthBefore = ClockRect().right - ClockRect().left;
            platform::SetResourceTable(&noDialogs);
            // Much shorter than the default text, so a clock that fits itself again must become
            // narrower.
            std::strcpy(app.currentFormat, "$h2");
            app.beepCount = 2;  // would reach the file with a save
            OpenSetupByDoubleClick();
        },
        [&] { widthAfter = ClockRect().right - ClockRect().left; },
    });
    // Puts the program's own table back before the local one goes out of scope, and for the tests
    // that follow.
    InstallProgramResources();
    EXPECT_LT(widthAfter, widthBefore);
    EXPECT_TRUE(FileHas("Beep=1"));
}

}  // namespace

namespace {

// Each of the four buttons opens the dialog of its own number, owned by the
// setup dialog, which stays open under it.
TEST_F(SetupDialogTest, TheCalendarHolidaysColoursAndAlarmButtonsOpenTheirDialogs) {
    struct Case {
        int button;
        const char* title;
    };
    static const Case kCases[] = {
        {kSetupCalendarButton, "Calendar"},
        {kSetupHolidaysButton, "Holidays"},
        {kSetupColorsButton, "Colors"},
        {kSetupAlarmButton, "Alarm"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        ResetAppState();
        platform::DiscardProfiles();
        // A static is initialised only once, so the case of this pass is assigned separately
        // below.
        static const Case* current;
        HWND opened{}, owner{}, setupBehind{};
        current = &c;
        opened = owner = setupBehind = HWND{};
        RunClock({
            [&] { OpenSetupByDoubleClick(); },
            [&] { ClickItem(SetupBox(), current->button); },
            [&] {
                opened = Front(current->title);
                // For an owned top-level window GetParent returns the owner, which is how the test
                // learns which window the dialog belongs to.
                owner = GetParent(opened);
                setupBehind = SetupBox();
                headless::TapKey(VK_ESCAPE);
            },
            [&] { headless::TapKey(VK_ESCAPE); },
            [&] { DestroyWindow(app.hwndClock); },
        });
        // Needed beside the owner check, which would also hold if no window had been found and
        // both handles were null.
        EXPECT_NE(opened, HWND{});
        EXPECT_EQ(owner, setupBehind);
    }
}

}  // namespace
