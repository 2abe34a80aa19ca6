// The formats editor and the variable picker as the user meets them, opened
// from the setup dialog: the button states after each action, Del and the
// selected format's number, OK rewriting the list, Cancel leaving the file.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

#include "format/variables.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

using testing_support::DialogScenario;
namespace headless = platform::headless;

// Each test hands RunClock a script of steps, one per wait of the program. The steps store what
// they see in locals of the test, captured by reference, and the checks follow once WinMain has
// returned. The locals outlive the steps because RunClock does not return before the run is over.
class FormatsDialogTest : public DialogScenario {
protected:
    // The setup dialog, then the formats editor from its button.
    static std::vector<std::function<void()>> OpenEditor() {
        // Two steps and not one: the setup box exists only at the wait after the double click, so
        // its button cannot be clicked any earlier.
        return {[] { OpenSetupByDoubleClick(); }, [] { ClickItem(SetupBox(), kSetupFormatsButton); }};
    }

    // Takes the first script by value, so it can be extended and returned without touching the
    // caller's copy.
    static std::vector<std::function<void()>> Then(std::vector<std::function<void()>> first,
                                                   const std::vector<std::function<void()>>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    }

    // The editor at one moment. The selected row counts from 0 and is -1 when no row is selected.
    struct Buttons {
        std::string edit;
        int selected;
        bool add;
        bool del;
    };
    // Must be called from a step while the editor is open, since it reads the live controls.
    static Buttons State() {
        HWND formats = Formats();
        return {ItemText(formats, kFormatsEditField), Selected(formats, kFormatsList),
                Enabled(formats, kFormatsAddButton), Enabled(formats, kFormatsDeleteButton)};
    }
    static void ExpectState(const Buttons& state, const std::string& edit, int selected, bool add, bool del) {
        EXPECT_EQ(state.edit, edit);
        EXPECT_EQ(state.selected, selected);
        EXPECT_EQ(state.add, add);
        EXPECT_EQ(state.del, del);
    }

    // The lines of the [Format7] section as "number=text", in file order. The result is empty when
    // the file has no such section.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        std::string file = File();
        size_t section = file.find("[Format7]\n");
        if (section == std::string::npos) return keys;
        // Skips the header: "[Format7]" is nine characters and the line end is the tenth.
        size_t at = section + 10;
        // The position stands at the start of a line here, so a '[' is the next section's header
        // and not a bracket inside a format text.
        while (at < file.size() && file[at] != '[') {
            size_t end = file.find('\n', at);
            // An empty line has end equal to its start and is left out.
            if (end > at) keys.push_back(file.substr(at, end - at));
            at = end + 1;
        }
        return keys;
    }
};

TEST_F(FormatsDialogTest, OpensWithTheFormatTextsAndTheSelectedFormatsRow) {
    std::vector<std::string> rows{};
    Buttons opening{};
    RunClock(Then(OpenEditor(), {[&] {
                      rows = Rows(Formats(), kFormatsList);
                      opening = State();
                      // Only the editor is cancelled. The script ends with the setup box still
                      // open, and the scenario's end rule then destroys the clock window.
                      ClickItem(Formats(), IDCANCEL);
                  }}));
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], DefaultFormats[0]);
    EXPECT_EQ(rows[8], DefaultFormats[8]);
    // The fixture's Format7=3 is row 2. The edit field opens empty although a row is selected,
    // with Add disabled and Del enabled.
    ExpectState(opening, "", 2, false, true);
}

// Nine formats, the fifth selected: Del above, at and below it, then OK or
// Cancel. The setup dialog's list follows the file and selects the format
// where it now stands.
TEST_F(FormatsDialogTest, DelMovesTheSelectedFormatsNumberWithTheList) {
    // row is the row to delete, counted from 0. number is app.formatNumber after the run, counted
    // from 1, and setupSelection is the row then selected in the setup dialog; both are -1 when
    // the selected format itself was deleted.
    struct Case {
        int row;
        bool ok;
        int number;
        int setupSelection;
    };
    // Format 5 is row 4. Deleting row 1 moves it up to number 4, row 3; deleting row 4 leaves
    // nothing selected; deleting row 7, below it, changes nothing. With Cancel the deletion of row
    // 1 has no effect, so 5 and row 4 remain.
    const Case cases[] = {
        {1, true, 4, 3},
        {4, true, -1, -1},
        {7, true, 5, 4},
        {1, false, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + (c.ok ? " OK" : " Cancel"));
        // The cases share one process and one file. State and cached profiles of the case before
        // are dropped before the file is written anew.
        ResetAppState();
        platform::DiscardProfiles();
        WriteSettings("Format7=5\nBeep=0\nTop=1\n");
        std::string before = File();
        Case now{};
        now = c;
        Buttons afterSelect{}, afterDelete{};
        int setupSelection{};
        size_t setupRows{};
        RunClock(Then(OpenEditor(), {
                                        [&] {
                                            // The selected format's row is selected already.
                                            if (now.row != 4) ClickRow(Formats(), kFormatsList, now.row);
                                        },
                                        [&] {
                                            afterSelect = State();
                                            ClickItem(Formats(), kFormatsDeleteButton);
                                        },
                                        [&] {
                                            // Read at the wait after the click, when the deletion
                                            // has been carried out.
                                            afterDelete = State();
                                            ClickItem(Formats(), now.ok ? IDOK : IDCANCEL);
                                        },
                                        [&] {
                                            // The editor has closed by this step, so the setup
                                            // list already shows the outcome of OK or Cancel.
                                            setupSelection = Selected(SetupBox(), kSetupFormatList);
                                            setupRows = Rows(SetupBox(), kSetupFormatList).size();
                                            ClickItem(SetupBox(), IDCANCEL);
                                        },
                                    }));
        // A click on a row copies its text into the field. Row 4 is selected from the start and
        // never clicked, so there the field is still empty.
        ExpectState(afterSelect, c.row == 4 ? "" : DefaultFormats[c.row], c.row, false, true);
        // After a deletion no neighbouring row takes over the selection, so Del is disabled until
        // a row is selected again.
        ExpectState(afterDelete, "", -1, false, false);
        EXPECT_EQ(app.formatNumber, c.number);
        EXPECT_EQ(setupSelection, c.setupSelection);
        if (!c.ok) {
            // Compares the whole file, so a changed key in the main section would fail as well.
            EXPECT_EQ(File(), before);
            EXPECT_EQ(setupRows, 9u);
            continue;
        }
        EXPECT_EQ(setupRows, 8u);
        std::vector<std::string> keys = Keys();
        ASSERT_EQ(keys.size(), 8u);
        // i walks the nine defaults and row the saved keys, which close the gap. With row 1
        // deleted, DefaultFormats[2] is expected under key 2 and DefaultFormats[8] under key 8.
        for (int i = 0, row = 0; i < 9; ++i) {
            if (i == c.row) continue;
            EXPECT_EQ(keys[static_cast<size_t>(row)], std::to_string(row + 1) + "=" + DefaultFormats[i]);
            ++row;
        }
    }
}

// A save while the editor is open (the clock moved, the colours confirmed)
// writes currentFormat under formatNumber: that must still be the key of the
// file as it stands, not of the editor's unsaved numbering.
TEST_F(FormatsDialogTest, ASaveWhileTheEditorIsOpenKeepsTheOtherFormats) {
    // With format 5 selected, deleting row 1 makes it number 4 in the editor's list while the file
    // still has it at 5.
    WriteSettings("Format7=5\nBeep=0\nTop=1\n");
    RunClock(Then(OpenEditor(), {
                                    [] { ClickRow(Formats(), kFormatsList, 1); },
                                    [] { ClickItem(Formats(), kFormatsDeleteButton); },
                                    [] {
                                        // Called directly in place of an action that saves.
                                        // Written under the unsaved number 4, the fifth text would
                                        // replace the fourth, and the check of all nine keys would
                                        // show it.
                                        SaveSettings();
                                        ClickItem(Formats(), IDCANCEL);
                                    },
                                    [] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    std::vector<std::string> keys = Keys();
    ASSERT_EQ(keys.size(), 9u) << File();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(keys[static_cast<size_t>(i)], std::to_string(i + 1) + "=" + DefaultFormats[i]);
}

// Two clocks on one file, both with the editor open on the nine formats.
// The other clock (a copy of this one from the moment both editors show the
// list) deletes the second format and adds one; then this clock deletes the
// first and adds one. Each clock's OK rests on what the other wrote. The
// copy is a fork, which Windows has not.
#ifndef _WIN32
TEST_F(FormatsDialogTest, TwoEditorsOnOneFileKeepEachOthersChanges) {
    // Steps for the forked child alone. They capture by reference, and in the child these
    // references reach its own copy of the test's memory.
    std::vector<std::function<void()>> otherClock = {
        [&] { ClickRow(Formats(), kFormatsList, 1); },
        [&] { ClickItem(Formats(), kFormatsDeleteButton); },
        [&] {
            ClickItem(Formats(), kFormatsEditField);
            headless::TypeText("theirs $h");
            headless::TapKey(VK_RETURN);
        },
        [&] { ClickItem(Formats(), IDOK); },
        [&] {
            // _exit runs no destructors and no exit handlers, so pending profile writes must reach
            // the file first. Leaving this way also keeps the child from returning into the test
            // and from removing the temporary folder that the parent still uses.
            platform::FlushProfiles();
            _exit(0);
        },
    };
    // Starts at -1, so the test fails if the child was never waited for. A wait status of 0 means
    // a normal exit with code 0.
    int otherEnded = -1;
    RunClock(Then(OpenEditor(), {
                                    [&] {
                                        // Output still buffered at the fork would exist in both
                                        // processes and could be printed twice.
                                        std::fflush(nullptr);
                                        pid_t other = fork();
                                        if (other == 0) {
                                            // Replaces the parent's remaining steps, which the
                                            // child inherited. It returns at once, and the child's
                                            // own steps start at its next wait.
                                            Continue(otherClock);
                                            return;
                                        }
                                        // Holds this clock until the other has saved and ended,
                                        // which fixes the order of the two OKs. This editor still
                                        // shows the nine rows from before the fork.
                                        waitpid(other, &otherEnded, 0);
                                        ClickRow(Formats(), kFormatsList, 0);
                                    },
                                    [&] { ClickItem(Formats(), kFormatsDeleteButton); },
                                    [&] {
                                        ClickItem(Formats(), kFormatsEditField);
                                        headless::TypeText("mine $n");
                                        headless::TapKey(VK_RETURN);
                                    },
                                    [&] { ClickItem(Formats(), IDOK); },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    ASSERT_EQ(otherEnded, 0);
    // Both deletions and both additions must survive: the seven defaults from the third on, then
    // the other clock's text, then this one's, nine keys in all. An OK that simply wrote its own
    // list would bring back the second default and lose "theirs $h".
    std::vector<std::string> expected(DefaultFormats + 2, DefaultFormats + kDefaultFormatCount);
    expected.push_back("theirs $h");
    expected.push_back("mine $n");
    std::vector<std::string> keys = Keys();
    ASSERT_EQ(keys.size(), expected.size()) << File();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], std::to_string(i + 1) + "=" + expected[i]);
    EXPECT_EQ(app.formatNumber, 1);  // the third default, selected, now first
}
#endif

// formatNumber 5 with three formats names no row: formats added at 4 and 5
// are not taken for the selected one, and OK leaves "not in the list".
TEST_F(FormatsDialogTest, ASelectedNumberBeyondTheListStaysOutsideIt) {
    // Three formats in the file and number 5 selected, so the number points two places past the
    // end.
    WriteSettings("Format7=5\nBeep=0\nTop=1\n", 3);
    int opening{};
    RunClock(Then(OpenEditor(), {
                                    [&] {
                                        opening = Selected(Formats(), kFormatsList);
                                        ClickItem(Formats(), kFormatsEditField);
                                        headless::TypeText("four");
                                        headless::TapKey(VK_RETURN);
                                        // Typed without another click, so the field must still
                                        // have the focus after the first Add.
                                        headless::TypeText("five");
                                        headless::TapKey(VK_RETURN);
                                    },
                                    [&] { ClickItem(Formats(), IDOK); },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    // No row is selected on opening. After OK the number is -1 and not 5, although the file now
    // does have a key 5.
    EXPECT_EQ(opening, -1);
    EXPECT_EQ(app.formatNumber, -1);
    EXPECT_TRUE(FileHas("5=five"));
    EXPECT_TRUE(FileHas("4=four"));
}

TEST_F(FormatsDialogTest, AddCutsAtNinetyNineCharactersAndSelectsTheNewRow) {
    Buttons typed{}, added{};
    std::vector<std::string> rows{};
    RunClock(Then(OpenEditor(), {
                                    [&] {
                                        ClickItem(Formats(), kFormatsEditField);
                                        headless::TypeText(std::string(150, 'x').c_str());
                                    },
                                    [&] {
                                        typed = State();
                                        headless::TapKey(VK_RETURN);  // Add is the default button
                                    },
                                    [&] {
                                        added = State();
                                        rows = Rows(Formats(), kFormatsList);
                                        ClickItem(Formats(), IDOK);
                                    },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    // The field itself takes all 150 characters; the cut to 99 comes with Add. Typing has also
    // cleared the list's selection and enabled Add.
    ExpectState(typed, std::string(150, 'x'), -1, true, false);
    // The new format is the tenth, row 9. Add empties the field and leaves the new row selected,
    // ready for Del.
    ExpectState(added, "", 9, false, true);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9], std::string(99, 'x'));
    EXPECT_TRUE(FileHas("10=" + std::string(99, 'x')));
    // Selecting the new row in the editor does not choose it for the clock, which keeps format 3.
    EXPECT_EQ(app.formatNumber, 3);
}

// OK performs a pending Add first: typed text becomes the last key; an
// erased text beeps and the list is saved as it is.
TEST_F(FormatsDialogTest, OkAddsThePendingTextFirst) {
    // typed is the text left in the field when OK is clicked, keys the number of formats then in
    // the file, and beeps the number of exclamation beeps.
    struct Case {
        const char* typed;
        size_t keys;
        int beeps;
    };
    for (Case c : {Case{"$h:$n", 10, 0}, Case{"", 9, 1}}) {
        SCOPED_TRACE(c.typed);
        ResetAppState();
        platform::DiscardProfiles();
        // The beep log would otherwise carry the first case's count into the second.
        platform::ClearBeeps();
        WriteSettings("Format7=3\nBeep=0\nTop=1\n");
        // Static, so that the steps can read it without a capture. The assignment is separate
        // because a static's initializer runs once, and the second case would still see the first
        // text.
        static const char* text;
        text = c.typed;
        RunClock(Then(OpenEditor(), {
                                        [] {
                                            ClickItem(Formats(), kFormatsEditField);
                                            // Typing a letter and erasing it leaves the field
                                            // edited but empty, which the second case needs: a
                                            // field never touched opens with Add disabled, and OK
                                            // would have no pending Add.
                                            headless::TypeText("z");
                                            headless::TapKey(VK_BACK);
                                            headless::TypeText(text);
                                        },
                                        [] { ClickItem(Formats(), IDOK); },
                                        [] { ClickItem(SetupBox(), IDCANCEL); },
                                    }));
        std::vector<std::string> keys = Keys();
        // Nine formats and the added one make 10. The erased text adds nothing, so 9 remain, with
        // one beep.
        EXPECT_EQ(keys.size(), c.keys);
        EXPECT_EQ(WarningBeeps(), c.beeps);
        if (c.keys == 10) {
            EXPECT_EQ(keys[9], "10=$h:$n");
        }
    }
}

// A format text deleted from the field by mistake comes back with Ctrl+Z.
TEST_F(FormatsDialogTest, ATextDeletedByMistakeComesBackWithUndo) {
    std::string deleted{}, undone{};
    RunClock(Then(OpenEditor(), {
                                    [&] { ClickRow(Formats(), kFormatsList, 1); },
                                    [&] {
                                        ClickItem(Formats(), kFormatsEditField);
                                        // Selects the whole text and deletes it in one go. The
                                        // text came from the click on the row and not from typing,
                                        // so undo has to restore a text the program itself put
                                        // there.
                                        headless::TapKey('A', {.control = true});
                                        headless::TapKey(VK_DELETE);
                                    },
                                    [&] {
                                        // Read before Ctrl+Z goes out. The restored text is read
                                        // one step later, when the key has been processed.
                                        deleted = ItemText(Formats(), kFormatsEditField);
                                        headless::TapKey('Z', {.control = true});
                                    },
                                    [&] {
                                        undone = ItemText(Formats(), kFormatsEditField);
                                        ClickItem(Formats(), IDCANCEL);
                                    },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    EXPECT_EQ(deleted, "");
    EXPECT_EQ(undone, DefaultFormats[1]);
}

TEST_F(FormatsDialogTest, DeletingEveryRowRemovesTheSectionAndTheSetupListIsEmpty) {
    // Two formats keep the script short. Row 0 is clicked both times, because the second format
    // moves up once the first is gone.
    WriteSettings("Format7=1\nBeep=0\nTop=1\n", 2);
    size_t setupRows{};
    int beepsBefore{};
    RunClock(Then(OpenEditor(), {
                                    [&] { ClickRow(Formats(), kFormatsList, 0); },
                                    [&] { ClickItem(Formats(), kFormatsDeleteButton); },
                                    [&] { ClickRow(Formats(), kFormatsList, 0); },
                                    [&] { ClickItem(Formats(), kFormatsDeleteButton); },
                                    [&] {
                                        // Counted before the click on the disabled Del, so a beep
                                        // from that click would show in the difference.
                                        beepsBefore = WarningBeeps();
                                        ClickItem(Formats(), kFormatsDeleteButton);  // disabled: nothing
                                        headless::Wait(600);
                                        ClickItem(Formats(), IDOK);
                                    },
                                    [&] {
                                        setupRows = Rows(SetupBox(), kSetupFormatList).size();
                                        ClickItem(SetupBox(), IDOK);  // nothing to pick: beeps
                                    },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    // The section's header goes too, not just its keys.
    EXPECT_EQ(File().find("[Format7]"), std::string::npos) << File();
    EXPECT_EQ(setupRows, 0u);
    // The one new beep comes from OK in the setup dialog, where no format can be picked. The
    // disabled Del and the editor's OK on an empty list add none.
    EXPECT_EQ(WarningBeeps(), beepsBefore + 1);
    EXPECT_EQ(app.formatNumber, -1);
}

TEST_F(FormatsDialogTest, ThePickersTokenReplacesTheSelectedText) {
    Buttons inserted{};
    RECT editor{}, picker{};
    std::vector<std::string> catalogue{};
    int pickerSelection{};
    bool openAfterOk{};
    RunClock(Then(OpenEditor(), {
                                    [&] {
                                        ClickItem(Formats(), kFormatsEditField);
                                        // After typing, the caret stands behind "]". One Left puts
                                        // it before the bracket, and two with Shift select "xy",
                                        // so the brackets must survive around the inserted token.
                                        headless::TypeText("[xy]");
                                        headless::TapKey(VK_LEFT);
                                        headless::TapKey(VK_LEFT, {.shift = true});
                                        headless::TapKey(VK_LEFT, {.shift = true});
                                        headless::Wait(600);
                                        ClickItem(Formats(), kFormatsVariablesButton);
                                    },
                                    [&] {
                                        HWND variables = Front("Variables");
                                        GetWindowRect(Formats(), &editor);
                                        GetWindowRect(variables, &picker);
                                        catalogue = Rows(variables, kVariablesList);
                                        pickerSelection = Selected(variables, kVariablesList);
                                        // OK without a selected row beeps and leaves the picker
                                        // open, which the next step records before it picks a row.
                                        ClickItem(variables, IDOK);  // nothing picked: beeps
                                    },
                                    [&] {
                                        openAfterOk = Front("Variables") != HWND{};
                                        // Row 11, counted from 0, by double click, which picks the
                                        // row and closes the picker without OK.
                                        ClickRow(Front("Variables"), kVariablesList, 11, true);
                                    },
                                    [&] {
                                        inserted = State();
                                        ClickItem(Formats(), IDCANCEL);
                                    },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    ASSERT_EQ(catalogue.size(), static_cast<size_t>(kVariableCount));
    for (int i = 0; i < kVariableCount; ++i) EXPECT_EQ(catalogue[static_cast<size_t>(i)], VariableCatalog[i]);
    // One row is also compared with a literal, because a comparison with VariableCatalog alone
    // would pass whatever that table holds.
    EXPECT_EQ(catalogue[14], "$Sys    \tSys Resourses %");
    EXPECT_EQ(pickerSelection, -1);
    EXPECT_EQ(picker.left, editor.left);
    // The picker's top edge meets the editor's bottom edge, and their left edges line up.
    EXPECT_EQ(picker.top, editor.bottom);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(WarningBeeps(), 1);
    // The token took the place of "xy" alone. An insertion counts as an edit like typing does: no
    // row is selected and Add is enabled.
    ExpectState(inserted, "[$DB:drv]", -1, true, false);
}

// The picker hangs under the editor even where that is off the screen.
TEST_F(FormatsDialogTest, ThePickerIsNotPulledBackOntoTheScreen) {
    // Puts the clock low on the screen, and the dialogs with it. Since the text has a Position
    // key, WriteSettings does not add its own.
    WriteSettings("Position=0 700\nFormat7=3\nBeep=0\n");
    RECT editor{}, picker{};
    RunClock(Then(OpenEditor(), {
                                    [&] { ClickItem(Formats(), kFormatsVariablesButton); },
                                    [&] {
                                        GetWindowRect(Formats(), &editor);
                                        GetWindowRect(Front("Variables"), &picker);
                                        headless::TapKey(VK_ESCAPE);
                                    },
                                    [&] { ClickItem(Formats(), IDCANCEL); },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    EXPECT_EQ(picker.left, editor.left);
    EXPECT_EQ(picker.top, editor.bottom);
    // Makes sure the case really arose: if the picker had fitted on the screen, the two checks
    // above would prove nothing about pulling it back.
    EXPECT_GT(picker.bottom, headless::kDefaultScreenHeight);
}

TEST_F(FormatsDialogTest, CancellingThePickerLeavesTheTextAlone) {
    std::string text{};
    RunClock(Then(OpenEditor(), {
                                    [&] { ClickRow(Formats(), kFormatsList, 5); },
                                    [&] { ClickItem(Formats(), kFormatsVariablesButton); },
                                    [&] { headless::TapKey(VK_ESCAPE); },
                                    [&] {
                                        // The click on row 5 filled the field before the picker
                                        // opened. Escape must leave that text as it was, with no
                                        // token inserted.
                                        text = ItemText(Formats(), kFormatsEditField);
                                        ClickItem(Formats(), IDCANCEL);
                                    },
                                    [&] { ClickItem(SetupBox(), IDCANCEL); },
                                }));
    EXPECT_EQ(text, DefaultFormats[5]);
}

}  // namespace
