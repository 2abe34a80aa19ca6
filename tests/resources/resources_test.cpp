// The dialog templates as data: what a slip of the pen in a table would
// break. A dialog the platform cannot find, two controls answering to one id,
// a control cut off by its dialog's edge, a button that opens the wrong
// dialog, a calendar cell whose id does not match its place in the grid.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/dialogs.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"

namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr UINT kUnnamedId = 0xFFFF;

// The dialog resources the clock's procedures open.
constexpr int kAllDialogs[] = {kSetupDialog,  kFormatsDialog, kVariablesDialog, kMonthNamesDialog, kDayNamesDialog,
                               kColorsDialog, kAlarmDialog,   kCalendarDialog,  kHolidaysDialog};

const DialogTemplate& Template(int id) {
    const DialogTemplate* found = platform::FindDialogTemplate(id);
    if (found == nullptr) throw std::runtime_error("no dialog " + std::to_string(id));
    return *found;
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, const char* text) {
    for (int i = 0; i < dialog.controlCount; ++i)
        if (std::strcmp(dialog.controls[i].text, text) == 0) return &dialog.controls[i];
    return nullptr;
}

bool IsPushButton(const ControlTemplate& control) {
    DWORD kind = control.style & BS_TYPEMASK;
    return std::strcmp(control.className, kButtonClass) == 0 && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

class ResourceTest : public testing::Test {
protected:
    void SetUp() override { InstallProgramResources(); }
    void TearDown() override { platform::SetResourceTable(nullptr); }
};

TEST_F(ResourceTest, EveryDialogIsFoundByItsNumberAndNoNumberTwice) {
    const platform::ResourceTable& table = ProgramResources();
    EXPECT_EQ(table.dialogCount, static_cast<int>(std::size(kAllDialogs)));
    std::set<int> numbers;
    for (int i = 0; i < table.dialogCount; ++i) {
        EXPECT_TRUE(numbers.insert(table.dialogs[i].id).second) << "dialog " << table.dialogs[i].id << " twice";
        EXPECT_EQ(platform::FindDialogTemplate(table.dialogs[i].id), table.dialogs[i].dialogTemplate);
    }
    for (int id : kAllDialogs) EXPECT_NE(platform::FindDialogTemplate(id), nullptr) << "dialog " << id;
}

// Each number must lead to its own dialog, not to a neighbour's template.
TEST_F(ResourceTest, EachNumberOpensTheDialogOfThatName) {
    struct Case {
        int id;
        const char* caption;
    };
    const Case cases[] = {{kSetupDialog, "KEZ Time Setup - 2.02"},
                          {kFormatsDialog, "Formats"},
                          {kVariablesDialog, "Variables"},
                          {kMonthNamesDialog, "Months"},
                          {kDayNamesDialog, "Days"},
                          {kColorsDialog, "Colors"},
                          {kAlarmDialog, "Alarm"},
                          {kCalendarDialog, "Calendar"},
                          {kHolidaysDialog, "Holidays"}};
    for (const Case& c : cases) EXPECT_STREQ(Template(c.id).caption, c.caption) << "dialog " << c.id;
}

TEST_F(ResourceTest, EveryControlHasAnIdOfItsOwnAndLiesInsideItsDialog) {
    for (int id : kAllDialogs) {
        const DialogTemplate& dialog = Template(id);
        ASSERT_NE(dialog.controls, nullptr);
        ASSERT_GT(dialog.controlCount, 0);
        std::set<UINT> ids;
        for (int i = 0; i < dialog.controlCount; ++i) {
            const ControlTemplate& control = dialog.controls[i];
            SCOPED_TRACE("dialog " + std::to_string(id) + ", control " + std::to_string(i) + " (id " +
                         std::to_string(control.id) + ")");
            ASSERT_NE(control.className, nullptr);
            ASSERT_NE(control.text, nullptr);
            if (control.id != kUnnamedId) {
                EXPECT_TRUE(ids.insert(control.id).second) << "id used twice";
            }
            EXPECT_GE(control.x, 0);
            EXPECT_GE(control.y, 0);
            EXPECT_GT(control.width, 0);
            EXPECT_GT(control.height, 0);
            EXPECT_LE(control.x + control.width, dialog.width);
            EXPECT_LE(control.y + control.height, dialog.height);
        }
    }
}

// Enter presses the one default button, and Alt with a letter must lead to
// one control only.
TEST_F(ResourceTest, AtMostOneDefaultButtonAndNoMnemonicTwice) {
    for (int id : kAllDialogs) {
        const DialogTemplate& dialog = Template(id);
        int defaults = 0;
        std::set<char> mnemonics;
        for (int i = 0; i < dialog.controlCount; ++i) {
            const ControlTemplate& control = dialog.controls[i];
            if (IsPushButton(control) && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) ++defaults;
            const char* amp = std::strchr(control.text, '&');
            if (amp != nullptr && amp[1] != '\0') {
                char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(amp[1])));
                EXPECT_TRUE(mnemonics.insert(letter).second)
                    << "dialog " << id << ": mnemonic '" << letter << "' twice, again in \"" << control.text << "\"";
            }
        }
        EXPECT_LE(defaults, 1) << "dialog " << id;
    }
}

// The procedures end a dialog on the commands IDOK and IDCANCEL, so the
// buttons that stand for them must carry those ids.
TEST_F(ResourceTest, OkAndCancelButtonsCarryIdsOneAndTwo) {
    struct Case {
        int dialog;
        const char* okText;  // null: the dialog has no OK button
        const char* cancelText;
    };
    const Case cases[] = {{kSetupDialog, "OK", "Cancel"},     {kFormatsDialog, "OK", "Cancel"},
                          {kVariablesDialog, "OK", "Cancel"}, {kMonthNamesDialog, "OK", "Cancel"},
                          {kDayNamesDialog, "OK", "Cancel"},  {kColorsDialog, "OK", "Cancel"},
                          {kAlarmDialog, "OK", "Cancel"},     {kHolidaysDialog, nullptr, "Close"}};
    for (const Case& c : cases) {
        const DialogTemplate& dialog = Template(c.dialog);
        SCOPED_TRACE("dialog " + std::to_string(c.dialog));
        if (c.okText != nullptr) {
            const ControlTemplate* ok = FindControl(dialog, c.okText);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(IsPushButton(*ok));
            EXPECT_EQ(ok->id, IDOK);
        }
        const ControlTemplate* cancel = FindControl(dialog, c.cancelText);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(IsPushButton(*cancel));
        EXPECT_EQ(cancel->id, IDCANCEL);
        for (int i = 0; i < dialog.controlCount; ++i) {
            const ControlTemplate& control = dialog.controls[i];
            if (control.id == IDOK) {
                EXPECT_TRUE(c.okText != nullptr && &control == FindControl(dialog, c.okText));
            }
            if (control.id == IDCANCEL) {
                EXPECT_EQ(&control, cancel);
            }
        }
    }
    // The calendar closes on Escape alone: nothing in it may answer to 1 or 2.
    const DialogTemplate& calendar = Template(kCalendarDialog);
    for (int i = 0; i < calendar.controlCount; ++i) {
        EXPECT_NE(calendar.controls[i].id, IDOK);
        EXPECT_NE(calendar.controls[i].id, IDCANCEL);
    }
}

// A button that opens a dialog runs DialogBox on its own id, so the id must
// be the number of the dialog its text names.
TEST_F(ResourceTest, OpeningButtonsCarryTheNumbersOfTheDialogsTheyOpen) {
    struct Case {
        int dialog;
        const char* buttonText;
        const char* openedCaption;
    };
    const Case cases[] = {
        {kSetupDialog, "&Calendar...", "Calendar"}, {kSetupDialog, "F&ormats...", "Formats"},
        {kSetupDialog, "&Holidays...", "Holidays"}, {kSetupDialog, "Colo&rs...", "Colors"},
        {kSetupDialog, "Alarm...", "Alarm"},        {kFormatsDialog, "&Variables...", "Variables"},
        {kFormatsDialog, "Da&ys...", "Days"},       {kFormatsDialog, "&Months...", "Months"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttonText);
        const ControlTemplate* button = FindControl(Template(c.dialog), c.buttonText);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsPushButton(*button));
        const DialogTemplate* opened = platform::FindDialogTemplate(button->id);
        ASSERT_NE(opened, nullptr) << "no dialog " << button->id;
        EXPECT_STREQ(opened->caption, c.openedCaption);
    }
    // And every "..." button of the two dialogs is one of those above.
    for (int id : {kSetupDialog, kFormatsDialog}) {
        const DialogTemplate& dialog = Template(id);
        for (int i = 0; i < dialog.controlCount; ++i) {
            std::string text = dialog.controls[i].text;
            if (text.ends_with("...")) {
                EXPECT_NE(platform::FindDialogTemplate(dialog.controls[i].id), nullptr) << text;
            }
        }
    }
}

// The calendar's procedure finds a day by its cell id, 401 + 7 * row +
// column, and colours by id; the 42 cells are written out one by one, so
// each must sit where its id says.
TEST_F(ResourceTest, CalendarCellsStandWhereTheirIdsSay) {
    const DialogTemplate& calendar = Template(kCalendarDialog);
    ASSERT_EQ(calendar.controlCount, 51);
    EXPECT_EQ(calendar.controls[0].id, kCalendarTitle);
    const ControlTemplate& bar = calendar.controls[50];
    EXPECT_EQ(bar.id, kCalendarYearBar);
    EXPECT_STREQ(bar.className, kScrollBarClass);
    EXPECT_EQ(bar.style & (SBS_VERT | WS_TABSTOP), 0u);

    for (int column = 0; column < 7; ++column) {
        const ControlTemplate& header = calendar.controls[1 + column];
        EXPECT_EQ(header.id, kCalendarMondayHeader + column);
        EXPECT_EQ(header.x, 3 + 12 * column);
        EXPECT_EQ(header.y, 15);
    }
    EXPECT_EQ(kCalendarMondayHeader + 6, kCalendarSundayHeader);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const ControlTemplate& cell = calendar.controls[8 + 7 * row + column];
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
            EXPECT_EQ(cell.id, kCalendarFirstDayCell + 7 * row + column);
            EXPECT_EQ(cell.x, 3 + 12 * column);
            EXPECT_EQ(cell.y, 24 + 9 * row);
            EXPECT_STREQ(cell.className, kStaticClass);
        }
    }
    EXPECT_EQ(calendar.controls[49].id, kCalendarLastDayCell);
}

}  // namespace
