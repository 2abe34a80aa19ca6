// The single-line edit field on the headless display, worked by the scripted
// user: typing and its notifications, keyboard selection, the clipboard, the
// byte limit on character boundaries, EM_ messages, the mouse, and a parent
// that destroys the field while it is being told of a change.
#include <functional>
#include <string>
#include <vector>

#include "platform/display/display_driver.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
using testing_support::CountColor;
using testing_support::PixelAt;
namespace headless = platform::headless;
using Modifiers = headless::Modifiers;

// The three flags are positional: shift, control, alt. kControl and, further down, kAlt set the
// second and third.
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kControl{false, true, false};
// In the 0xRRGGBB order that PixelAt returns. A COLORREF keeps red in its lowest byte, so RGB(0,
// 0, 128) would be 0x800000 and match nothing here.
constexpr uint32_t kNavy = 0x000080;

// Gives at most 255 bytes of the text. The tests with thousands of bytes therefore ask
// GetWindowTextLength and don't compare through this.
std::string TextOf(HWND window) {
    char buffer[256] = {};
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

// The buffer starts zeroed, so a clipboard that writes nothing reads as an empty string.
std::string Clipboard() {
    char buffer[256] = {};
    platform::Display().GetClipboardText(buffer, sizeof buffer);
    return buffer;
}

// Start in the low word, end in the high word, both counted in bytes and not in characters. A
// caret without a selection has the two equal.
DWORD Selection(HWND edit) { return static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)); }

// Both positions travel in lParam, start low and end high, and wParam stays 0. An end of -1
// becomes 0xFFFF, which the field takes as the end of its text: on seven bytes, (0, -1) reads back
// as 0 and 7.
void SetSelection(HWND edit, int start, int end) {
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
}

class EditTest : public ControlFixture {
protected:
    // A bordered, scrolling field at client 10, 10 with the focus.
    HWND MakeFocused(const char* text, DWORD style = WS_BORDER | ES_AUTOHSCROLL, int width = 200) {
        HWND edit = Make(kEditClass, text, style, 10, 10, width, 20);
        SetFocus(edit);
        // Taking the focus sends EN_SETFOCUS. Clearing after it lets a test count from zero what
        // its own steps cause.
        notices.clear();
        return edit;
    }
};

TEST_F(EditTest, TypingAndSetWindowTextEachTellTheParentOfTheChange) {
    HWND edit = Make(kEditClass, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 20);
    // Screen 150, 120 is client 50, 20 of the host, inside the field's 10 to 210 by 10 to 30. The
    // click, not SetFocus, brings the focus here, so EN_SETFOCUS is still among the notices.
    headless::Click(150, 120);
    headless::TypeText("ab\xC3\xA9");  // "abé": a two-byte character typed as one WM_CHAR
    Run();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Count(WM_COMMAND, EN_SETFOCUS), 1);
    EXPECT_EQ(TextOf(edit), "ab\xC3\xA9");
    // Three changes for four bytes: the two bytes of the last character go in together. The length
    // further down is in bytes, hence 4.
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 3);
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(GetWindowTextLength(edit), 4);

    SetWindowText(edit, "xyz");
    EXPECT_EQ(TextOf(edit), "xyz");
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 4);
    // Text set by the program sends EN_CHANGE like typing does, but clears the modify flag that
    // typing had set.
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SetWindowText(edit, "xyz");  // the same text again still counts, as callers expect
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 5);
    // The low word of wParam is the control's id, and 100 is the default that Make gives.
    for (const auto& notice : notices) EXPECT_EQ(notice.id(), 100);

    // Control characters are not text; Enter and Escape type nothing.
    headless::TapKey(VK_RETURN);
    headless::TapKey(VK_ESCAPE);
    headless::TapKey(VK_TAB);
    Run();
    EXPECT_EQ(TextOf(edit), "xyz");
}

// One editing script: keys only lines up the input, and the test's Run then works it off before
// the text is compared with expected.
struct KeyCase {
    const char* name;
    const char* start;
    std::function<void()> keys;
    const char* expected;
};

TEST_F(EditTest, KeysMoveSelectAndReplaceByWholeCharacters) {
    const KeyCase cases[] = {
        {"shift left from the end, then typing", "hello world",
         [] {
             // Five steps left from byte 11 select 6 to 11, "world". The "t" replaces that
             // selection and the other letters go in after it.
             headless::TapKey(VK_END);
             for (int i = 0; i < 5; ++i) headless::TapKey(VK_LEFT, kShift);
             headless::TypeText("there");
         },
         "hello there"},
        {"shift right from home", "hello",
         [] {
             headless::TapKey(VK_HOME);
             headless::TapKey(VK_RIGHT, kShift);
             headless::TapKey(VK_RIGHT, kShift);
             headless::TypeText("J");
         },
         "Jllo"},
        {"left ends a selection at its start", "hello",
         [] {
             // Home and Shift+End leave the caret at 5 with 0 to 5 selected. A plain Left drops
             // the selection and goes to its start, 0. Had it stepped back from the caret, the
             // result would be "hell<o".
             headless::TapKey(VK_HOME);
             headless::TapKey(VK_END, kShift);
             headless::TapKey(VK_LEFT);
             headless::TypeText("<");
         },
         "<hello"},
        {"delete and backspace", "hello",
         [] {
             headless::TapKey(VK_HOME);
             headless::TapKey(VK_DELETE);
             headless::TapKey(VK_END);
             headless::TapKey(VK_BACK);
         },
         "ell"},
        {"backspace over two-byte characters", "a\xC3\xB1\xC3\xB1",
         [] {
             // The text is five bytes: "a", then two characters of two bytes. Backspace removes
             // bytes 3 and 4 together, Left goes from 3 to 1, and the "b" goes in at 1.
             headless::TapKey(VK_END);
             headless::TapKey(VK_BACK);
             headless::TapKey(VK_LEFT);
             headless::TypeText("b");
         },
         "ab\xC3\xB1"},
        {"shift left selects a whole character",
         "x\xE2\x82\xAC"
         "y",
         [] {
             // The middle character takes bytes 1 to 4. Left goes from 5 to 4, Shift+Left selects
             // 1 to 4 in one step, and the "e" replaces all three bytes.
             headless::TapKey(VK_END);
             headless::TapKey(VK_LEFT);
             headless::TapKey(VK_LEFT, kShift);
             headless::TypeText("e");
         },
         "xey"},
        {"control A selects everything", "hello",
         [] {
             headless::TapKey('A', kControl);
             headless::TypeText("z");
         },
         "z"},
        {"backspace at the start does nothing", "ab",
         [] {
             // With the caret at 0, neither Backspace nor Left has anywhere to go, and both must
             // leave the text whole.
             headless::TapKey(VK_HOME);
             headless::TapKey(VK_BACK);
             headless::TapKey(VK_LEFT);
         },
         "ab"},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.name);
        HWND edit = MakeFocused(test.start);
        test.keys();
        Run();
        EXPECT_EQ(TextOf(edit), test.expected);
        // Make gives each field the same id and place, so this one has to go before the next case
        // creates its own.
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, ShiftArrowsReportTheSelectionInBytes) {
    // The literal is in two pieces because "b" is also a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    HWND edit = MakeFocused(
        "a\xC3\xB1"
        "b");
    headless::TapKey(VK_END);
    headless::TapKey(VK_LEFT, kShift);
    headless::TapKey(VK_LEFT, kShift);
    Run();
    // The characters start at bytes 0, 1 and 3, and the text ends at 4. Two steps left take the
    // caret from 4 over 3 to 1. The smaller position is reported as the start, although the caret
    // is the end that moved.
    EXPECT_EQ(LOWORD(Selection(edit)), 1);
    EXPECT_EQ(HIWORD(Selection(edit)), 4);
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 0);
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheDisplaysClipboard) {
    HWND edit = MakeFocused("hello world");
    // From byte 6 to the end: "world". Home then drops the selection, so the paste inserts in
    // front and replaces nothing.
    SetSelection(edit, 6, -1);
    headless::TapKey('C', kControl);
    headless::TapKey(VK_HOME);
    headless::TapKey('V', kControl);
    Run();
    EXPECT_EQ(Clipboard(), "world");
    EXPECT_EQ(TextOf(edit), "worldhello world");

    // Cuts the "world" pasted in front, leaving "hello world". Shift+Insert is the second way to
    // paste and puts it back at the end.
    SetSelection(edit, 0, 5);
    headless::TapKey('X', kControl);
    headless::TapKey(VK_END);
    headless::TapKey(VK_INSERT, kShift);
    Run();
    EXPECT_EQ(TextOf(edit), "hello worldworld");

    SetSelection(edit, 0, 6);
    // Ctrl+Insert copies and must leave the selection standing, because the Shift+Delete after it
    // cuts that same selection.
    headless::TapKey(VK_INSERT, kControl);
    headless::TapKey(VK_DELETE, kShift);  // cuts "hello " back out
    Run();
    EXPECT_EQ(Clipboard(), "hello ");
    EXPECT_EQ(TextOf(edit), "worldworld");

    // A single line takes the clipboard up to its first line break.
    platform::Display().SetClipboardText("one\r\ntwo");
    SetSelection(edit, 0, -1);
    headless::TapKey('V', kControl);
    Run();
    EXPECT_EQ(TextOf(edit), "one");
    EXPECT_GE(Count(WM_COMMAND, EN_CHANGE), 4);
}

TEST_F(EditTest, TheLimitCutsTypingAndPastingOnCharacterBoundaries) {
    HWND edit = MakeFocused("");
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    headless::TypeText("abcdefg");
    Run();
    EXPECT_EQ(TextOf(edit), "abcde");
    // Seven letters against a limit of five bytes: the first five each report a change, the last
    // two are each refused with EN_MAXTEXT.
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 5);
    EXPECT_EQ(Count(WM_COMMAND, EN_MAXTEXT), 2);

    // One byte is left and a two-byte character does not fit: it goes whole.
    SetWindowText(edit, "abcd");
    // The limit of 5 still holds after SetWindowText. Four bytes are used, so a cut by bytes alone
    // would leave the first half of a character behind "abcd".
    platform::Display().SetClipboardText("\xC3\xA9\xC3\xA9");
    headless::TapKey(VK_END);
    headless::TapKey('V', kControl);
    Run();
    EXPECT_EQ(TextOf(edit), "abcd");

    SendMessage(edit, EM_LIMITTEXT, 0, 0);  // back to the default of 30000 bytes
    std::string longText(30010, 'x');
    SetWindowText(edit, "");
    // EM_REPLACESEL obeys the typing limit, unlike WM_SETTEXT: of the 30010 bytes offered, the
    // last ten are dropped.
    SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer(longText.c_str()));
    EXPECT_EQ(GetWindowTextLength(edit), 30000);

    // A getter's buffer keeps whole characters too.
    SetWindowText(edit, "a\xC3\xB1");
    // Three bytes leave room for two and the terminator. The second would be half of a character,
    // so one byte is copied. The question marks make sure that the terminator found after "a" was
    // written by the call.
    char small[3] = {'?', '?', '?'};
    EXPECT_EQ(GetWindowText(edit, small, sizeof small), 1);
    EXPECT_STREQ(small, "a");
}

// The limit is the user's: the program's own text goes in whole, up to the
// 16 bits that the positions of the EM_ messages have.
TEST_F(EditTest, SetTextIgnoresTheTypingLimit) {
    HWND edit = MakeFocused("");
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    // Reaches the field through its id in the host. The text has 22 bytes, far over the limit of 5
    // just set.
    SetDlgItemText(host, 100, "twenty-two characters.");
    EXPECT_EQ(GetWindowTextLength(edit), 22);
    SetWindowText(edit,
                  "abcd\xC3\xA9"
                  "f");
    EXPECT_EQ(TextOf(edit),
              "abcd\xC3\xA9"
              "f");
    std::string huge(70000, 'x');
    SetWindowText(edit, huge.c_str());
    // The 70000 bytes are cut to 65534. That is one below 0xFFFF, the word that SetSelection sends
    // for an end of -1.
    EXPECT_EQ(GetWindowTextLength(edit), 0xFFFE);
    headless::TapKey(VK_END);
    headless::TypeText("y");  // still over the limit: nothing more is typed
    Run();
    EXPECT_EQ(GetWindowTextLength(edit), 0xFFFE);
}

// One way to change the text. The caller looks at the result as soon as change returns, so a
// change made by keys must call Run itself, while a sent message is done when SendMessage returns.
struct UpdateCase {
    const char* name;
    std::function<void(HWND edit)> change;
};

// Every change tells EN_UPDATE and then EN_CHANGE, and nothing else.
TEST_F(EditTest, EachChangeSendsUpdateThenChange) {
    const UpdateCase cases[] = {
        {"typing",
         [](HWND) {
             headless::TypeText("a");
             Run();
         }},
        {"paste",
         [](HWND) {
             platform::Display().SetClipboardText("pasted");
             headless::TapKey('V', kControl);
             Run();
         }},
        {"backspace",
         [](HWND) {
             headless::TapKey(VK_BACK);
             Run();
         }},
        {"EM_REPLACESEL", [](HWND edit) { SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("$n")); }},
        {"WM_SETTEXT", [](HWND edit) { SetWindowText(edit, "new"); }},
        {"undo", [](HWND edit) { SendMessage(edit, EM_UNDO, 0, 0); }},
    };
    for (const UpdateCase& test : cases) {
        HWND edit = MakeFocused("text");
        headless::TapKey(VK_END);
        headless::TypeText("!");  // something to undo
        Run();
        // Typing the "!" sent its own pair of notices, which must not be counted with those of the
        // change under test.
        notices.clear();
        test.change(edit);
        std::vector<WORD> codes;
        for (const auto& notice : notices) codes.push_back(notice.code());
        // Comparing the whole list checks the order and also that no third notice, such as
        // EN_MAXTEXT, came along.
        EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE})) << test.name;
        DestroyWindow(edit);
    }
}

// A parent that turns "foo" into "bar" while it is told of the update.
LRESULT RewritingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // In this layout lParam carries both the control's handle, in its low word, and the notice
    // code, in its high word.
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(lParam)) == EN_UPDATE) {
        HWND edit{LOWORD(static_cast<DWORD>(lParam))};
        if (TextOf(edit) == "foo") SetWindowText(edit, "bar");
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// What the field shows: its rows on the screen.
std::vector<uint32_t> FieldPixels() {
    std::vector<uint32_t> pixels;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 210; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
}

TEST_F(EditTest, AParentsRewriteInTheUpdateIsWhatShows) {
    WNDCLASS parentClass{};
    parentClass.procedure = RewritingParentProc;
    parentClass.className = "RewritingParent";
    parentClass.background = GetStockBrush(WHITE_BRUSH);
    RegisterClass(&parentClass);
    // The parent sits at 0, 0 of the host without a border, so the field at its 10, 10 lies
    // exactly where FieldPixels reads.
    HWND parent = CreateWindow("RewritingParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, host, 5, HINSTANCE{}, 0);
    HWND edit = CreateWindow(kEditClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 20,
                             parent, 7, HINSTANCE{}, 0);
    SetFocus(edit);
    // The rewrite comes with the third letter, when the text first equals "foo". It happens inside
    // the field's own handling of that key.
    headless::TypeText("foo");
    Run();
    EXPECT_EQ(TextOf(edit), "bar");
    // The picture of "bar" to compare with. If the field painted the text it held before the
    // parent's rewrite, the next picture would show "foo" and differ.
    std::vector<uint32_t> shown = FieldPixels();
    SetWindowText(edit, "foo");  // the parent rewrites this one too
    Run();
    EXPECT_EQ(FieldPixels(), shown);
    SetWindowText(edit, "bat");
    Run();
    EXPECT_NE(FieldPixels(), shown);  // a different text would show differently
    // Destroying the parent takes the field with it, and the class can be unregistered only once
    // no window of it is left.
    DestroyWindow(parent);
    UnregisterClass("RewritingParent", HINSTANCE{});
}

// One change and the two texts it moves between. Each change starts with the caret at the end of
// start; undoing must give undone, and undoing once more must give changed again.
struct UndoCase {
    const char* name;
    const char* start;
    std::function<void(HWND edit)> change;
    const char* changed;
    const char* undone;
};

constexpr Modifiers kAlt{false, false, true};

// One step of undo: Ctrl+Z, Alt+Backspace and EM_UNDO bring back the text
// (and its selection) from before the last change; undoing again redoes.
TEST_F(EditTest, UndoTakesBackTheLastChangeAndUndoingAgainRedoes) {
    const UndoCase cases[] = {
        {"a run of typing", "ab", [](HWND) { headless::TypeText("cde"); }, "abcde", "ab"},
        {"typing over a selection", "hello",
         [](HWND) {
             // The first letter also deletes the selection, and the rest of the run joins that
             // same step. One undo therefore brings back "hello" and doesn't stop at a shorter
             // piece of typing.
             headless::TapKey('A', kControl);
             headless::TypeText("bye");
         },
         "bye", "hello"},
        {"deleting everything", "$h2:$n2",
         [](HWND) {
             headless::TapKey('A', kControl);
             headless::TapKey(VK_DELETE);
         },
         "", "$h2:$n2"},
        {"a run of backspaces", "hello",
         [](HWND) {
             // Backspaces in a row count as one step: a single undo brings back all three letters.
             for (int i = 0; i < 3; ++i) headless::TapKey(VK_BACK);
         },
         "he", "hello"},
        {"a cut", "hello world",
         [](HWND) {
             // Home and six steps right select "hello " with its space, so the cut leaves "world".
             headless::TapKey(VK_HOME);
             for (int i = 0; i < 6; ++i) headless::TapKey(VK_RIGHT, kShift);
             headless::TapKey('X', kControl);
         },
         "world", "hello world"},
        {"a paste", "ab",
         [](HWND) {
             platform::Display().SetClipboardText("XY");
             headless::TapKey(VK_HOME);
             headless::TapKey('V', kControl);
         },
         "XYab", "ab"},
        {"only the typing after the caret moved", "ab",
         [](HWND) {
             // Moving the caret ends the run of typing. The "2" is a step of its own, and undoing
             // it keeps the "1" typed before.
             headless::TypeText("1");
             headless::TapKey(VK_HOME);
             headless::TypeText("2");
         },
         "2ab1", "ab1"},
        {"a replacement", "$h:$s",
         [](HWND edit) {
             // An empty selection at byte 3, between the colon and "$s", makes the replacement a
             // plain insertion.
             SetSelection(edit, 3, 3);
             SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("$n"));
         },
         "$h:$n$s", "$h:$s"},
    };
    struct Undoer {
        const char* name;
        std::function<void(HWND edit)> undo;
    };
    const Undoer undoers[] = {
        {"Ctrl+Z", [](HWND) { headless::TapKey('Z', kControl); }},
        {"Alt+Backspace", [](HWND) { headless::TapKey(VK_BACK, kAlt); }},
        {"EM_UNDO", [](HWND edit) { EXPECT_TRUE(SendMessage(edit, EM_UNDO, 0, 0)); }},
    };
    // Each way of undoing goes through each case, on a fresh field so that no undo step is left
    // over: 3 times 8 runs.
    for (const Undoer& undoer : undoers) {
        for (const UndoCase& test : cases) {
            SCOPED_TRACE(std::string(undoer.name) + ": " + test.name);
            HWND edit = MakeFocused(test.start);
            headless::TapKey(VK_END);
            Run();
            // Neither the text given at creation nor moving the caret counts as a change to undo.
            EXPECT_FALSE(SendMessage(edit, EM_CANUNDO, 0, 0));
            test.change(edit);
            Run();
            EXPECT_EQ(TextOf(edit), test.changed);
            EXPECT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
            undoer.undo(edit);
            Run();
            EXPECT_EQ(TextOf(edit), test.undone);
            // The same command again restores the changed text, because the undo is itself a
            // change that can be taken back.
            undoer.undo(edit);
            Run();
            EXPECT_EQ(TextOf(edit), test.changed);
            DestroyWindow(edit);
        }
    }
}

TEST_F(EditTest, UndoBringsBackTheDeletedSelectionSelected) {
    HWND edit = MakeFocused("keep $M3 keep");
    // Bytes 5 to 8 are "$M3". The delete leaves a bare caret at 5, so the 8 expected at the end
    // can come only from the undo.
    SetSelection(edit, 5, 8);
    headless::TapKey(VK_DELETE);
    headless::TapKey('Z', kControl);
    Run();
    EXPECT_EQ(TextOf(edit), "keep $M3 keep");
    EXPECT_EQ(Selection(edit), static_cast<DWORD>(MAKELONG(5, 8)));
}

// The program's own text, and EM_EMPTYUNDOBUFFER, leave nothing to undo.
TEST_F(EditTest, SetTextAndEmptyingTheBufferLeaveNothingToUndo) {
    const UpdateCase cases[] = {
        {"WM_SETTEXT", [](HWND edit) { SetWindowText(edit, "program's"); }},
        {"EM_EMPTYUNDOBUFFER", [](HWND edit) { SendMessage(edit, EM_EMPTYUNDOBUFFER, 0, 0); }},
    };
    for (const UpdateCase& test : cases) {
        HWND edit = MakeFocused("text");
        headless::TypeText("typed");
        Run();
        test.change(edit);
        // Read after the change and not before it, since one case replaces the text and the other
        // leaves what was typed. Either way it must survive the undo attempts below.
        std::string before = TextOf(edit);
        EXPECT_FALSE(SendMessage(edit, EM_CANUNDO, 0, 0)) << test.name;
        EXPECT_FALSE(SendMessage(edit, EM_UNDO, 0, 0)) << test.name;
        // The message has been refused above; the key takes another way into the field and must do
        // nothing either.
        headless::TapKey('Z', kControl);
        Run();
        EXPECT_EQ(TextOf(edit), before) << test.name;
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, ReplaceSelectionInsertsAtTheCaretOrOverTheSelection) {
    HWND edit = MakeFocused("$h:$s");
    SetSelection(edit, 3, 3);
    SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("$n"));
    EXPECT_EQ(TextOf(edit), "$h:$n$s");
    // The caret ends up behind the two inserted bytes, 3 + 2 = 5, and the new text is not
    // selected.
    EXPECT_EQ(Selection(edit), static_cast<DWORD>(MAKELONG(5, 5)));
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 1);

    SetSelection(edit, 0, 2);
    SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("$M"));
    EXPECT_EQ(TextOf(edit), "$M:$n$s");

    SetSelection(edit, 0, -1);
    // The end is reported as the real length, 7, and not as the 0xFFFF that was sent. All the text
    // stays selected for the next step, so a null pointer taken as an empty string would wipe the
    // field.
    EXPECT_EQ(Selection(edit), static_cast<DWORD>(MAKELONG(0, 7)));
    SendMessage(edit, EM_REPLACESEL, 0, 0);  // a null pointer is refused
    EXPECT_EQ(TextOf(edit), "$M:$n$s");
    // Seven of eight bytes are used, so only the "$" of "$D" fits. The part that fits goes in, and
    // EN_MAXTEXT tells of the rest.
    SendMessage(edit, EM_LIMITTEXT, 8, 0);
    SetSelection(edit, 7, 7);
    SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("$D"));
    EXPECT_EQ(TextOf(edit), "$M:$n$s$");
    EXPECT_EQ(Count(WM_COMMAND, EN_MAXTEXT), 1);
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SendMessage(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));

    // A position inside a character falls back to the character's start.
    SetWindowText(edit,
                  "\xC3\xB1"
                  "a");
    // Byte 1 is the second half of the first character, so both ends move back to 0.
    SetSelection(edit, 1, 1);
    EXPECT_EQ(Selection(edit), 0u);
}

TEST_F(EditTest, TheMouseSelectsByDragAndAWordByDoubleClick) {
    HWND edit = Make(kEditClass, "hello world again", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 300, 20);
    // Screen 111 is the first column inside the border, and 400 is still within the field, which
    // ends at 410.
    headless::Drag(111, 120, 400, 120);  // from before the first character to past the last
    Run();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), static_cast<DWORD>(MAKELONG(0, 17)));
    // The field must have let go of the mouse once the button is up, or later clicks elsewhere
    // would still go to it.
    EXPECT_EQ(GetCapture(), HWND{});

    // "hello " is a good deal wider than 12 pixels in any text font.
    RECT client;
    GetClientRect(edit, &client);
    HDC dc = GetDC(edit);
    // A new device context starts with the system font. Without the control's own font the widths,
    // and the click positions taken from them, would not fit what is drawn.
    SelectObject(dc, platform::ControlFont(edit));
    int helloWidth = LOWORD(GetTextExtent(dc, "hello ", 6));
    int worldWidth = LOWORD(GetTextExtent(dc, "world", 5));
    ReleaseDC(edit, dc);
    // Lets the time for a double click run out, so that the clicks before and after are not taken
    // together.
    headless::Wait(1000);
    headless::DoubleClick(111 + helloWidth + worldWidth / 2, 120);
    Run();
    // The word alone, bytes 6 to 11, without the space after it.
    EXPECT_EQ(Selection(edit), static_cast<DWORD>(MAKELONG(6, 11)));

    headless::Wait(1000);
    // A click on the border between the space and "world" drops the selection and puts the caret
    // at 6. With "world" still selected, the typing would replace it.
    headless::Click(111 + helloWidth, 120);
    headless::TypeText("big ");
    Run();
    EXPECT_EQ(TextOf(edit), "hello big world again");
}

TEST_F(EditTest, WithoutAutomaticScrollingTypingStopsAtTheFieldsWidth) {
    HWND fixed = MakeFocused("", WS_BORDER, 40);
    headless::TypeText("wwwwwwwwwwwwwwwwwwww");
    Run();
    int kept = GetWindowTextLength(fixed);
    EXPECT_GT(kept, 0);
    // How many letters fit depends on the font, so the test asks only that some went in and some
    // of the twenty did not.
    EXPECT_LT(kept, 20);
    EXPECT_GE(Count(WM_COMMAND, EN_MAXTEXT), 1);

    // Same width and same typing, with ES_AUTOHSCROLL as the one difference. MakeFocused clears
    // the notices, so the zero EN_MAXTEXT below belongs to this field alone.
    HWND scrolling = MakeFocused("", WS_BORDER | ES_AUTOHSCROLL, 40);
    headless::TypeText("wwwwwwwwwwwwwwwwwwww");
    Run();
    EXPECT_EQ(GetWindowTextLength(scrolling), 20);
    EXPECT_EQ(Count(WM_COMMAND, EN_MAXTEXT), 0);
    // The end of the text, where the caret is, shows: the field is not blank.
    int dark = 0;
    // Stays two pixels inside the field's 10 to 50 by 10 to 30, so that the black border can't
    // pass for text.
    for (int y = 12; y < 28; ++y)
        for (int x = 12; x < 48; ++x) dark += PixelAt(x, y) == 0;
    EXPECT_GT(dark, 10);
}

TEST_F(EditTest, TheSelectionShowsInNavyOnlyWhileFocusedAndDisabledTextIsGrey) {
    HWND edit = MakeFocused("selected");
    SetSelection(edit, 0, -1);
    Run();
    // The rectangle leaves out the one-pixel border. This matters for the black counts below,
    // which must be zero once the field is disabled.
    EXPECT_GT(CountColor(11, 11, 209, 29, kNavy), 50);
    EXPECT_GT(CountColor(11, 11, 209, 29, 0xFFFFFF), 50);

    // No window has the focus now. The selection is kept out of sight and its text is drawn black
    // like the rest.
    SetFocus(HWND{});
    Run();
    EXPECT_EQ(CountColor(11, 11, 209, 29, kNavy), 0);
    EXPECT_GT(CountColor(11, 11, 209, 29, 0x000000), 10);

    EnableWindow(edit, FALSE);
    Run();
    EXPECT_EQ(CountColor(11, 11, 209, 29, 0x000000), 0);
    // GetSysColor has red in the lowest byte and CountColor wants it in the highest. A grey has
    // three equal channels and reads the same both ways.
    EXPECT_GT(CountColor(11, 11, 209, 29, GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFF), 5);
}

// A parent that destroys its control the first time it hears from it.
HWND doomed{};
// IsWindow makes this act once: notices that come after the field is gone, or while doomed is
// null, pass by without another DestroyWindow.
LRESULT DestroyingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && IsWindow(doomed)) DestroyWindow(doomed);
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(EditTest, AParentMayDestroyTheFieldWhileItIsTold) {
    WNDCLASS parentClass{};
    parentClass.procedure = DestroyingParentProc;
    parentClass.className = "DestroyingParent";
    RegisterClass(&parentClass);
    HWND parent = CreateWindow("DestroyingParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, host, 5, HINSTANCE{}, 0);
    doomed = CreateWindow(kEditClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 20, parent, 7, HINSTANCE{},
                          0);
    SetFocus(doomed);  // EN_SETFOCUS: gone at once
    EXPECT_FALSE(IsWindow(doomed));

    // EN_CHANGE and then EN_MAXTEXT would follow this insertion, which the
    // limit cuts: the field is gone after the first.
    HWND edit = CreateWindow(kEditClass, "a", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 20, parent, 7,
                             HINSTANCE{}, 0);
    // With "a" in place, a limit of 2 lets the "b" in and cuts the "c", so the insertion has both
    // a change and a refusal to report.
    SendMessage(edit, EM_LIMITTEXT, 2, 0);
    SetSelection(edit, 1, 1);
    doomed = edit;
    // The field is destroyed in the middle of handling this message. The call still has to return
    // without touching what belonged to the window.
    SendMessage(edit, EM_REPLACESEL, 0, MakeFarPointer("bc"));
    EXPECT_FALSE(IsWindow(edit));
    DestroyWindow(parent);
    UnregisterClass("DestroyingParent", HINSTANCE{});
}

}  // namespace
