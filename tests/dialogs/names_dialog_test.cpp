// The month and day name editors, opened from the formats editor as the
// user opens them: Replace, its beeps, OK cutting each name to its slot on a
// character boundary, Cancel, and the setup dialog's OK saving the names.
#include <cstring>
#include <string>

#include "tests/dialogs/dialog_fixture.h"

namespace {

using testing_support::DialogScenario;
namespace headless = platform::headless;

class NamesDialogTest : public DialogScenario {
protected:
    // Setup, formats editor, then the months (106) or days (110) button.
    static std::vector<std::function<void()>> OpenNames(int button, std::vector<std::function<void()>> steps) {
        std::vector<std::function<void()>> all = {
            [] { OpenSetupByDoubleClick(); },
            [] { ClickItem(SetupBox(), kSetupFormatsButton); },
            [button] { ClickItem(Formats(), button); },
        };
        all.insert(all.end(), steps.begin(), steps.end());
        return all;
    }
    static HWND Names() {
        HWND months = Front("Months");
        return months != HWND{} ? months : Front("Days");
    }
    // Types a name over the selected row and presses Enter (Replace).
    static void ReplaceSelected(const char* text) {
        ClickItem(Names(), kNamesEditField);
        headless::TypeText(text);
        headless::TapKey(VK_RETURN);
    }
    static void CloseAll(int namesButton, int formatsButton, int setupButton) {
        ClickItem(Names(), namesButton);
        headless::Wait(600);
        ClickItem(Formats(), formatsButton);
        headless::Wait(600);
        ClickItem(SetupBox(), setupButton);
    }
};

TEST_F(NamesDialogTest, EachEditorOpensWithTodaysMonthOrWeekdaySelected) {
    struct Case {
        int button;
        size_t rows;
        int selected;  // Monday 22 April 1996
    };
    for (Case c : {Case{kFormatsMonthsButton, 12, 3}, Case{kFormatsDaysButton, 7, 1}}) {
        SCOPED_TRACE(c.button);
        ResetAppState();
        platform::DiscardProfiles();
        std::vector<std::string> rows{};
        int selected{};
        RunClock(OpenNames(c.button, {[&] {
                               rows = Rows(Names(), kNamesList);
                               selected = Selected(Names(), kNamesList);
                               CloseAll(IDCANCEL, IDCANCEL, IDCANCEL);
                           }}));
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0], c.rows == 12 ? "January" : "Sunday");
        EXPECT_EQ(selected, c.selected);
    }
}

// Replace puts the text in the selected row's place and leaves no row
// selected, so a second Replace beeps; so does one with an empty field.
TEST_F(NamesDialogTest, ReplaceNeedsATextAndASelectedRow) {
    std::vector<std::string> rows{};
    int selectedAfter{};
    std::string textAfterRefusal{};
    RunClock(OpenNames(kFormatsMonthsButton, {
                                                 [&] { headless::TapKey(VK_RETURN); },  // empty field
                                                 [&] { ReplaceSelected("Abril"); },
                                                 [&] {
                                                     rows = Rows(Names(), kNamesList);
                                                     selectedAfter = Selected(Names(), kNamesList);
                                                     ReplaceSelected("Mayo");  // no row selected
                                                 },
                                                 [&] {
                                                     textAfterRefusal = ItemText(Names(), kNamesEditField);
                                                     CloseAll(IDOK, IDCANCEL, IDCANCEL);
                                                 },
                                             }));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[3], "Abril");
    EXPECT_EQ(rows[4], "May");
    EXPECT_EQ(selectedAfter, -1);
    EXPECT_EQ(textAfterRefusal, "Mayo");
    EXPECT_EQ(WarningBeeps(), 2);
    // Stored at OK; the formats editor's Cancel does not undo it.
    EXPECT_STREQ(app.monthNames[3], "Abril");
    EXPECT_STREQ(app.monthNames[4], "May");
}

// A row longer than a slot shows whole in the list but is cut to 29 bytes,
// never inside a character; the next slot keeps its name.
TEST_F(NamesDialogTest, OkCutsLongNamesToTheSlotOnACharacterBoundary) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += e;
    const Case cases[] = {
        {std::string(40, 'n'), std::string(29, 'n')},
        {fifteen, fifteen.substr(0, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetAppState();
        platform::DiscardProfiles();
        std::string typed{}, shown{};
        typed = c.typed;
        RunClock(OpenNames(kFormatsDaysButton, {
                                                   [&] { ReplaceSelected(typed.c_str()); },
                                                   [&] {
                                                       shown = Rows(Names(), kNamesList)[1];
                                                       CloseAll(IDOK, IDCANCEL, IDOK);
                                                   },
                                               }));
        EXPECT_EQ(shown, c.typed);
        EXPECT_EQ(std::string(app.dayNames[1]), c.stored);
        EXPECT_STREQ(app.dayNames[2], "Tuesday");
        EXPECT_STREQ(app.monthNames[0], "January");
        EXPECT_TRUE(FileHas("2=" + c.stored));  // the setup dialog's OK saved it
    }
}

TEST_F(NamesDialogTest, CancelLeavesTheTablesAsTheyWere) {
    RunClock(OpenNames(kFormatsMonthsButton, {
                                                 [] { ReplaceSelected("Abril"); },
                                                 [] {
                                                     ClickRow(Names(), kNamesList, 0);
                                                     headless::Wait(600);
                                                     ReplaceSelected("Enero");
                                                 },
                                                 [] { CloseAll(IDCANCEL, IDOK, IDOK); },
                                             }));
    EXPECT_STREQ(app.monthNames[0], "January");
    EXPECT_STREQ(app.monthNames[3], "April");
    EXPECT_TRUE(FileHas("4=April"));
}

}  // namespace
