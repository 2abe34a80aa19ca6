// The dialog manager and the message box on the headless display, driven by
// the scripted user: small test dialogs made from test templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/resources.h"
#include "tests/support/dialog_host.h"

namespace {

namespace headless = platform::headless;
using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr int kFormDialog = 1;
constexpr int kColoredDialog = 2;
constexpr UINT kNameEdit = 10;
constexpr UINT kBeepBox = 11;
constexpr UINT kNestedButton = 12;
constexpr UINT kExitButton = 13;
constexpr UINT kLabel = 20;
// Marks the name label, which no test looks up by id.
constexpr UINT kNoId = 0xFFFF;

// The order matters twice. The label stands directly before the edit because its mnemonic hands
// the focus to the control that follows, and the tab stops follow in the order that the Tab test
// expects: edit, check box, OK, Cancel, Nested, Exit.
const ControlTemplate kFormControls[] = {
    {kStaticClass, kNoId, "&Name:", SS_LEFT, 5, 5, 30, 8},
    {kEditClass, kNameEdit, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 4, 60, 12},
    {kButtonClass, kBeepBox, "&Beep", BS_AUTO3STATE | WS_TABSTOP, 5, 20, 50, 10},
    {kButtonClass, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 110, 5, 40, 14},
    {kButtonClass, IDCANCEL, "Cancel", WS_TABSTOP, 110, 22, 40, 14},
    {kButtonClass, kNestedButton, "Ne&sted", WS_TABSTOP, 110, 39, 40, 14},
    {kButtonClass, kExitButton, "E&xit", WS_TABSTOP, 110, 56, 40, 14},
};
// The closing 7 is the number of entries in kFormControls, written by hand, so it has to change
// together with that array.
const DialogTemplate kForm{
    "Form", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 160, 75, 8, "MS Sans Serif", kFormControls, 7};

const ControlTemplate kColoredControls[] = {
    {kStaticClass, kLabel, "Colours", SS_CENTER, 5, 5, 60, 20},
    {kButtonClass, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 5, 40, 14},
};
const DialogTemplate kColored{"Coloured",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                              10,
                              10,
                              120,
                              40,
                              8,
                              "MS Sans Serif",
                              kColoredControls,
                              2};

// No default push button: Enter still answers OK, and no button looks default.
constexpr int kPickerDialog = 3;
// The list box comes first so that it takes the focus on opening. Enter then reaches the dialog
// manager with no push button focused, which is the case the test is after.
const ControlTemplate kPickerControls[] = {
    {kListBoxClass, 111, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 5, 4, 60, 40},
    {kButtonClass, IDOK, "OK", WS_TABSTOP | WS_GROUP, 70, 5, 40, 14},
    {kButtonClass, IDCANCEL, "Cancel", WS_TABSTOP | WS_GROUP, 70, 22, 40, 14},
};
const DialogTemplate kPicker{
    "Picker", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 120, 50, 8, "MS Sans Serif", kPickerControls,
    3};

const platform::DialogResource kDialogs[] = {
    {kFormDialog, &kForm}, {kColoredDialog, &kColored}, {kPickerDialog, &kPicker}};
// The 3 counts the entries of kDialogs. An id outside that table, such as 999, makes opening fail.
const platform::ResourceTable kResources{nullptr, 0, kDialogs, 3};

// What the window procedures and the idle steps report to the tests. It is at namespace scope
// because the idle steps are lambdas without captures; SetUp replaces it with a new one for each
// test.
struct Log {
    std::vector<UINT> commands;
    // Starts at a value that no test passes to a dialog, so an init message that did not arrive
    // would show.
    LPARAM initValue = -99;
    // Counts the dialogs open inside the first one: 0 while just the outer dialog is up, 2 when
    // three are stacked.
    int depth = 0;
    // The highest depth reached. It is kept apart because depth is back at 0 by the time the
    // outermost call returns.
    int deepest = 0;
    HWND owner{};
    // Grows for the whole test, so the tests take a reading first and compare the difference.
    int ownerTicks = 0;
};
Log log;

// Serves the form and the picker. It logs each command before acting on it, ends the dialog with
// the id of OK or Cancel as the result, and opens itself again for the nesting test.
BOOL FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            log.initValue = lParam;
            // Given 2, a level opens the next one as soon as it runs.
            if (lParam == 2) PostMessage(dialog, WM_COMMAND, kNestedButton, 0);
            // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
            // stop. The tests count their Tab presses from there.
            return TRUE;
        case WM_COMMAND:
            log.commands.push_back(wParam);
            if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int>(wParam));
            // Asking for a zero lParam limits this to the command posted above. Opened with 2, the
            // first dialog raises depth to 1 and passes 1 + 1 = 2; the second raises it to 2 and
            // passes 1 + 0 = 1, which posts nothing, so the chain stops at three dialogs.
            if (wParam == kNestedButton && lParam == 0) {
                ++log.depth;
                if (log.depth > log.deepest) log.deepest = log.depth;
                // Does not return until the inner dialog has ended, so the decrement below runs as
                // the levels close, innermost first.
                DialogBoxParam(HINSTANCE{}, kFormDialog, dialog, FormProc, 1 + (log.depth < 2 ? 1 : 0));
                --log.depth;
            }
            // Takes the owner away while DialogBox is still running its loop, without any call to
            // EndDialog.
            if (wParam == kExitButton) DestroyWindow(log.owner);
            return TRUE;
        default: return FALSE;
    }
}

// The test creates it before opening the dialog and deletes it after the dialog has closed, since
// ColoredProc hands it out whenever the label asks for its colours.
HBRUSH yellowBrush{};

BOOL ColoredProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    // In this message the low word of lParam is the control's window and the high word is the kind
    // of control. Both are checked, so the OK button and other controls keep their default
    // colours.
    if (message == WM_CTLCOLOR && HIWORD(static_cast<DWORD>(lParam)) == CTLCOLOR_STATIC &&
        GetDlgCtrlID(HWND{LOWORD(static_cast<DWORD>(lParam))}) == static_cast<int>(kLabel)) {
        SetTextColor(HDC{wParam}, RGB(255, 0, 0));
        SetBkColor(HDC{wParam}, RGB(255, 255, 0));
        // The result of a colour request is the brush that fills the background, so the handle
        // itself goes back in place of TRUE.
        return static_cast<BOOL>(HandleValue(yellowBrush));
    }
    // 7 is neither IDOK nor IDCANCEL, so the test can tell that the value given to EndDialog is
    // what DialogBox returns.
    if (message == WM_COMMAND && wParam == IDOK) EndDialog(dialog, 7);
    return FALSE;
}

// Counts the timer messages that still reach the owner while a modal loop is running.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) ++log.ownerTicks;
    return DefWindowProc(window, message, wParam, lParam);
}

// Gives each test an owner window and an empty log. DialogBox blocks until its dialog ends, so a
// test installs its idle step first. The step then plays the user from inside the modal loop and
// has to close the dialog, or the call would not return.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the owner opens, so that messages arriving during opening are counted in
        // the new log.
        log = Log{};
        owner = dialog_host::Open("DialogOwner", OwnerProc, &kResources);
        log.owner = owner;
    }

    void TearDown() override { dialog_host::Close(owner, "DialogOwner"); }

    // The dialog at the front, and a point of one of its controls.
    static HWND FrontDialog() { return headless::WindowAt(0).window; }

    HWND owner{};
};

TEST_F(DialogTest, RunsModallyWithTheOwnerDisabledAndReturnsTheResult) {
    // Static so that the captureless lambda can reach it, and set again below because a static
    // keeps its value between runs. The other tests pass their results out in the same way.
    static bool ownerDisabledMeanwhile;
    ownerDisabledMeanwhile = false;
    headless::SetIdleStep([] {
        // Sampled from inside the modal loop, the one time when the owner should be disabled.
        ownerDisabledMeanwhile = !IsWindowEnabled(log.owner);
        headless::TapKey(VK_RETURN);
        // Removing itself makes the step run once.
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBoxParam(HINSTANCE{}, kFormDialog, owner, FormProc, 1234), IDOK);
    EXPECT_EQ(log.initValue, 1234);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Just the owner is left, so the dialog's window was destroyed and not merely hidden.
    EXPECT_EQ(headless::WindowCount(), 1);
}

// An unknown id and a null procedure both give -1, and neither may leave the owner disabled, as no
// dialog would be there to enable it again.
TEST_F(DialogTest, UnknownResourceGivesMinusOne) {
    EXPECT_EQ(DialogBox(HINSTANCE{}, 999, owner, FormProc), -1);
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, nullptr), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, TabWalksTheTabStopsBothWaysAndEscapeCancels) {
    static std::vector<int> focusIds;
    focusIds.clear();
    headless::SetIdleStep([] {
        // Notes the focus before pressing the next key, so the list's length tells which step this
        // is. Entries 1 to 6 are each followed by Tab, and the sixth Tab wraps from Exit to the
        // edit (entry 7). Two Shift+Tabs then give Exit and Nested, and after entry 9 Escape ends
        // the dialog.
        focusIds.push_back(GetDlgCtrlID(GetFocus()));
        if (focusIds.size() <= 6) headless::TapKey(VK_TAB);
        else if (focusIds.size() <= 8) headless::TapKey(VK_TAB, headless::Modifiers{true, false, false});
        else headless::TapKey(VK_ESCAPE);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc), IDCANCEL);
    std::vector<int> expected = {kNameEdit,   kBeepBox,  IDOK,        IDCANCEL,     kNestedButton,
                                 kExitButton, kNameEdit, kExitButton, kNestedButton};
    EXPECT_EQ(focusIds, expected);
}

TEST_F(DialogTest, EnterPressesTheFocusedPushButtonElseTheDefault) {
    headless::SetIdleStep([] {
        headless::TapKey(VK_TAB);  // the check box
        headless::TapKey(VK_TAB);  // OK
        headless::TapKey(VK_TAB);  // Cancel, now the default
        headless::TapKey(VK_RETURN);
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc), IDCANCEL);
    // A second dialog starts afresh with OK as its default, whatever the first one's focus did to
    // its buttons.
    headless::SetIdleStep([] {
        headless::TypeText("abc");
        headless::TapKey(VK_RETURN);  // in the edit: the default button, OK
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc), IDOK);
}

TEST_F(DialogTest, MnemonicsFocusAndClick) {
    static UINT checkAfterAlt;
    static UINT checkAfterLetter;
    static int focusAfterName;
    headless::SetIdleStep([] {
        HWND dialog = FrontDialog();
        static int step = 0;
        // Each step reads what the keys of the step before it did and then sends its own, which
        // gives the dialog time to handle them in between.
        if (step == 0) {
            headless::PressKey('B', headless::Modifiers{false, false, true});  // Alt+B ticks the box
            headless::ReleaseKey('B');
        } else if (step == 1) {
            checkAfterAlt = IsDlgButtonChecked(dialog, kBeepBox);
            headless::TapKey('B');  // the focus is on the box, which takes no letters: ticks again
        } else if (step == 2) {
            checkAfterLetter = IsDlgButtonChecked(dialog, kBeepBox);
            headless::PressKey('N', headless::Modifiers{false, false, true});  // the label's control
            headless::ReleaseKey('N');
        } else {
            focusAfterName = GetDlgCtrlID(GetFocus());
            headless::TapKey(VK_ESCAPE);
            headless::SetIdleStep(nullptr);
        }
        ++step;
    });
    DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc);
    EXPECT_EQ(checkAfterAlt, BST_CHECKED);
    // The box has three states: Alt+B takes it from unchecked to checked, and the plain B from
    // checked to indeterminate.
    EXPECT_EQ(checkAfterLetter, BST_INDETERMINATE);
    EXPECT_EQ(focusAfterName, static_cast<int>(kNameEdit));
}

// Fills the edit during initialisation, before the dialog manager moves the focus there and
// selects the text. FormProc then does the rest as usual.
BOOL FilledFormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetDlgItemText(dialog, kNameEdit, "Alarm");
    return FormProc(dialog, message, wParam, lParam);
}

TEST_F(DialogTest, OpeningSelectsTheTextOfTheFirstEdit) {
    static DWORD selection;
    selection = 0;
    headless::SetIdleStep([] {
        // EM_GETSEL packs the start into the low word and the end into the high word. All five
        // letters of "Alarm" selected read as 0 and 5.
        selection = static_cast<DWORD>(SendDlgItemMessage(FrontDialog(), kNameEdit, EM_GETSEL, 0, 0));
        headless::TapKey(VK_ESCAPE);
        headless::SetIdleStep(nullptr);
    });
    DialogBox(HINSTANCE{}, kFormDialog, owner, FilledFormProc);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 5);
}

TEST_F(DialogTest, EnterAnswersOkWhenNoButtonIsTheDefault) {
    static LRESULT okCode;
    headless::SetIdleStep([] {
        // A push button answers with one of two codes, default or not default. The test checks
        // both bits, so a button that gave neither would fail too.
        okCode = SendDlgItemMessage(FrontDialog(), IDOK, WM_GETDLGCODE, 0, 0);
        headless::TapKey(VK_RETURN);
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kPickerDialog, owner, FormProc), IDOK);
    EXPECT_EQ(okCode & DLGC_DEFPUSHBUTTON, 0);
    EXPECT_NE(okCode & DLGC_UNDEFPUSHBUTTON, 0);
}

TEST_F(DialogTest, ClosingFromTheDesktopCancels) {
    headless::SetIdleStep([] {
        headless::RequestClose(FrontDialog());
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc), IDCANCEL);
    // The close request reached the procedure as an ordinary Cancel command, so a dialog can react
    // to it like a press of the button.
    EXPECT_EQ(log.commands.back(), static_cast<UINT>(IDCANCEL));
}

TEST_F(DialogTest, ThreeNestedDialogsKeepTheOwnersTimerFiring) {
    static int ticksBefore;
    headless::SetIdleStep([] {
        // The step stays installed while the levels open and does its work once depth has reached
        // 2.
        if (log.depth < 2) return;  // the levels are still opening
        ticksBefore = log.ownerTicks;
        headless::Wait(5500);
        // One Escape for each level. The innermost dialog takes the first, and each one that
        // closes lets the loop of the dialog below it go on.
        headless::TapKey(VK_ESCAPE);
        headless::TapKey(VK_ESCAPE);
        headless::TapKey(VK_ESCAPE);
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBoxParam(HINSTANCE{}, kFormDialog, owner, FormProc, 2), IDCANCEL);
    EXPECT_EQ(log.deepest, 2);  // the first, and two inside it: three deep
    EXPECT_GE(log.ownerTicks - ticksBefore, 5);
    EXPECT_EQ(headless::WindowCount(), 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, DestroyingTheOwnerEndsTheDialogCleanly) {
    headless::SetIdleStep([] {
        POINT exit = dialog_host::CenterOf(GetDlgItem(FrontDialog(), kExitButton));
        headless::Click(exit.x, exit.y);
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc), 0);  // made, then destroyed: not -1
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_EQ(headless::WindowCount(), 0);
}

// A procedure that destroys its dialog when asked to close, as a plain
// window would, instead of calling EndDialog.
BOOL SelfDestroyingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_CLOSE) {
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogTest, ADialogItsProcedureDestroysReturnsZeroNotTheFailureValue) {
    headless::SetIdleStep([] {
        headless::RequestClose(FrontDialog());
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kFormDialog, owner, SelfDestroyingProc), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(headless::WindowCount(), 1);
}

TEST_F(DialogTest, ColourRequestPaintsAStatic) {
    yellowBrush = CreateSolidBrush(RGB(255, 255, 0));
    static bool sawRed;
    static uint32_t background;
    sawRed = false;
    headless::SetIdleStep([] {
        RECT label;
        GetWindowRect(GetDlgItem(FrontDialog(), kLabel), &label);
        // Near the bottom left corner, clear of the centred text, so this pixel shows the brush.
        background = headless::ScreenPixel(label.left + 1, label.bottom - 2);
        // Looks for one pure red pixel, which proves that the text colour was used. Screen pixels
        // hold red in the high byte of the low 24 bits, the reverse of RGB(), so red reads
        // 0xFF0000 here.
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                if ((headless::ScreenPixel(x, y) & 0xFFFFFF) == 0xFF0000) sawRed = true;
        headless::TapKey(VK_RETURN);
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kColoredDialog, owner, ColoredProc), 7);
    EXPECT_EQ(background & 0xFFFFFF, 0xFFFF00u);
    EXPECT_TRUE(sawRed);
    DeleteObject(yellowBrush);
}

TEST_F(DialogTest, IntegersOfItemsReadAsTheDialogManagerReadsThem) {
    static std::vector<std::pair<UINT, BOOL>> reads;
    reads.clear();
    headless::SetIdleStep([] {
        HWND dialog = FrontDialog();
        struct Case {
            const char* text;
            BOOL isSigned;
        };
        // Blanks around a number are accepted, but a minus sign needs the signed form. 65535 is
        // the largest unsigned value and 65536 is too big; 32768 is one above the signed limit.
        // Trailing letters and an empty text fail as well, and a failed read gives 0 and FALSE.
        const Case cases[] = {{"42", FALSE},    {" -7 ", TRUE},  {"-7", FALSE},  {"65535", FALSE},
                              {"65536", FALSE}, {"32768", TRUE}, {"12a", FALSE}, {"", FALSE}};
        for (const Case& c : cases) {
            SetDlgItemText(dialog, kNameEdit, c.text);
            // Starts as TRUE so that a failing read has to clear it.
            BOOL translated = TRUE;
            UINT value = GetDlgItemInt(dialog, kNameEdit, &translated, c.isSigned);
            reads.emplace_back(value, translated);
        }
        SetDlgItemInt(dialog, kNameEdit, static_cast<UINT>(-5), TRUE);
        char text[16];
        GetDlgItemText(dialog, kNameEdit, text, sizeof text);
        // The way back, from number to text, is noted in the same list: the pair 1 and TRUE means
        // that the text was "-5".
        reads.emplace_back(std::string(text) == "-5", TRUE);
        headless::TapKey(VK_ESCAPE);
        headless::SetIdleStep(nullptr);
    });
    DialogBox(HINSTANCE{}, kFormDialog, owner, FormProc);
    std::vector<std::pair<UINT, BOOL>> expected = {{42, TRUE}, {static_cast<UINT>(-7), TRUE},
                                                   {0, FALSE}, {65535, TRUE},
                                                   {0, FALSE}, {0, FALSE},
                                                   {0, FALSE}, {0, FALSE},
                                                   {1, TRUE}};
    EXPECT_EQ(reads, expected);
}

TEST_F(DialogTest, MessageBoxClosesWithEnterEscapeOrSpaceAndTimersRun) {
    for (UINT key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        static UINT pressed;
        pressed = key;
        int ticksBefore = log.ownerTicks;
        headless::SetIdleStep([] {
            headless::Wait(3500);
            headless::TapKey(pressed);
            headless::SetIdleStep(nullptr);
        });
        // The box has just an OK button, so Escape answers IDOK too.
        EXPECT_EQ(MessageBox(owner, "Alarm !!!", "KEZ Time", MB_ICONINFORMATION), IDOK) << key;
        EXPECT_GE(log.ownerTicks - ticksBefore, 3) << key;
        EXPECT_EQ(headless::WindowCount(), 1) << key;
    }
}

// A short text under a long title: the box is wide enough for the whole
// title beside the caption's boxes (a system menu or icon and three
// buttons), so a window manager's frame does not cut it to "...".
TEST_F(DialogTest, AMessageBoxIsWideEnoughForItsTitle) {
    static int width, titleWidth, captionHeight;
    headless::SetIdleStep([] {
        HWND box = GetActiveWindow();
        RECT rect{};
        GetWindowRect(box, &rect);
        width = rect.right - rect.left;
        HDC dc = GetWindowDC(box);
        // 27 is the length of the title. The low word of the extent is its width in pixels.
        titleWidth = LOWORD(GetTextExtent(dc, "KEZ Time, the clock's alarm", 27));
        ReleaseDC(box, dc);
        captionHeight = GetSystemMetrics(SM_CYCAPTION);
        headless::TapKey(VK_RETURN);
        headless::SetIdleStep(nullptr);
    });
    EXPECT_EQ(MessageBox(owner, "Alarm !!!", "KEZ Time, the clock's alarm", MB_ICONINFORMATION), IDOK);
    // Four caption heights stand for the four square boxes beside the title; what remains must
    // hold the text.
    EXPECT_GE(width - 4 * captionHeight, titleWidth);
}

}  // namespace
