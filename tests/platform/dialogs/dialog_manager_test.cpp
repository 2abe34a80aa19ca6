// The dialog manager as the program's dialogs meet it: where the focus goes
// when the procedure disables or chooses controls, clicks through statics,
// a dialog ended while a message box runs its own loop, and a change of the
// system colours. Driven by the scripted user on the headless display.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/gdi/system_colors.h"
#include "platform/resources.h"
#include "tests/support/dialog_host.h"

namespace {

namespace headless = platform::headless;
using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr UINT kNoId = 0xFFFF;

// An editor whose procedure disables its first tab stop, "&Add", at once.
constexpr int kEditorDialog = 1;
constexpr UINT kAdd = 30;
constexpr UINT kField = 31;
constexpr UINT kView = 32;
const ControlTemplate kEditorControls[] = {
    {kButtonClass, kAdd, "&Add", WS_TABSTOP, 5, 5, 40, 14},
    {kEditClass, kField, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 22, 60, 12},
    {kButtonClass, kView, "&View", WS_TABSTOP, 5, 38, 40, 14},
    {kButtonClass, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 5, 40, 14},
    {kButtonClass, IDCANCEL, "Cancel", WS_TABSTOP, 70, 22, 40, 14},
};
const DialogTemplate kEditor{
    "Editor", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 120, 60, 8, "MS Sans Serif", kEditorControls,
    5};

// Two borderless fields inside a black frame that lies over them, the
// frame made before the second field.
constexpr int kTimeDialog = 2;
constexpr UINT kHour = 1004;
constexpr UINT kMinute = 1005;
const ControlTemplate kTimeControls[] = {
    {kButtonClass, IDOK, "OK", BS_DEFPUSHBUTTON, 73, 6, 45, 14}, {kButtonClass, IDCANCEL, "Cancel", 0, 73, 22, 45, 14},
    {kStaticClass, kNoId, "Hour:", SS_LEFT, 7, 9, 19, 8},        {kEditClass, kHour, "", WS_TABSTOP, 30, 9, 10, 8},
    {kStaticClass, kNoId, "", SS_BLACKFRAME, 26, 7, 30, 13},     {kEditClass, kMinute, "", WS_TABSTOP, 44, 9, 10, 8},
    {kStaticClass, kNoId, ":", SS_LEFT, 40, 10, 4, 8},
};
const DialogTemplate kTime{
    "Time", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 40, 40, 127, 45, 8, "MS Sans Serif", kTimeControls, 7};

const platform::DialogResource kDialogs[] = {{kEditorDialog, &kEditor}, {kTimeDialog, &kTime}};
const platform::ResourceTable kResources{nullptr, 0, kDialogs, 2};

struct Log {
    std::vector<UINT> commands;  // button presses only, not the controls' notices
    int colorChanges = 0;
    int ownerColorChanges = 0;
    bool openBox = false;  // the owner's next tick shows a message box
    HWND dialog{};
};
Log log;

void RecordCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) return;
    log.commands.push_back(wParam);
    if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int>(wParam));
}

BOOL EditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            log.dialog = dialog;
            EnableWindow(GetDlgItem(dialog, kAdd), FALSE);
            return TRUE;
        case WM_COMMAND: RecordCommand(dialog, wParam, lParam); return TRUE;
        case WM_SYSCOLORCHANGE: ++log.colorChanges; return TRUE;
        default: return FALSE;
    }
}

// Answers FALSE to WM_INITDIALOG; given 1 it puts the focus on the minute
// field itself.
BOOL TimeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            log.dialog = dialog;
            if (lParam == 1) SetFocus(GetDlgItem(dialog, kMinute));
            return FALSE;
        case WM_COMMAND: RecordCommand(dialog, wParam, lParam); return FALSE;
        default: return FALSE;
    }
}

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOLORCHANGE) ++log.ownerColorChanges;
    if (message == WM_TIMER && log.openBox) {
        log.openBox = false;
        MessageBox(window, "Alarm !!!", "Box", MB_ICONINFORMATION);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = Log{};
        owner = dialog_host::Open("ManagerOwner", OwnerProc, &kResources);
    }

    void TearDown() override {
        dialog_host::Close(owner, "ManagerOwner");
        platform::ResetSysColors();
    }

    static int FocusId() { return GetDlgCtrlID(GetFocus()); }
    static void AltKey(UINT key) {
        headless::PressKey(key, headless::Modifiers{false, false, true});
        headless::ReleaseKey(key);
    }
    static void ClickOn(HWND control) {
        POINT center = dialog_host::CenterOf(control);
        headless::Click(center.x, center.y);
    }

    HWND owner{};
};

// Steps of a script that runs one per idle turn of the dialog's loop.
struct Steps {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
};
Steps script;

void RunSteps(std::vector<std::function<void()>> steps) {
    script = Steps{std::move(steps), 0};
    headless::SetIdleStep([] {
        if (script.next < script.steps.size()) script.steps[script.next++]();
        else headless::SetIdleStep(nullptr);
    });
}

TEST_F(DialogManagerTest, TheFirstEnabledTabStopAfterInitTakesTheFocusAndKeysWork) {
    static std::vector<int> focus;
    focus.clear();
    RunSteps({
        [] {
            focus.push_back(FocusId());
            headless::TapKey(VK_TAB);
        },
        [] {
            focus.push_back(FocusId());
            AltKey('V');
        },
        [] { headless::TapKey(VK_ESCAPE); },
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kEditorDialog, owner, EditorProc), IDCANCEL);
    EXPECT_EQ(focus, (std::vector<int>{kField, kView}));
    EXPECT_EQ(log.commands, (std::vector<UINT>{kView, IDCANCEL}));
}

// The procedure disables the focused field, then puts the focus on the
// disabled "&Add" itself: Tab, the mnemonics, Enter and Escape all still work.
TEST_F(DialogManagerTest, ADisabledFocusMovesOnAndNeverSwallowsTheDialogKeys) {
    for (UINT endKey : {VK_RETURN, VK_ESCAPE}) {
        static UINT key;
        static std::vector<int> focus;
        key = endKey;
        focus.clear();
        log.commands.clear();
        auto focusOnAdd = [] { SetFocus(GetDlgItem(log.dialog, kAdd)); };
        RunSteps({
            [] {
                EnableWindow(GetDlgItem(log.dialog, kField), FALSE);
                focus.push_back(FocusId());
            },
            [=] {
                focusOnAdd();
                headless::TapKey(VK_TAB);
            },
            [=] {
                focus.push_back(FocusId());
                focusOnAdd();
                AltKey('V');
            },
            [=] {
                focusOnAdd();
                headless::TapKey(key);
            },
        });
        int expected = endKey == VK_RETURN ? IDOK : IDCANCEL;
        EXPECT_EQ(DialogBox(HINSTANCE{}, kEditorDialog, owner, EditorProc), expected) << endKey;
        EXPECT_EQ(focus, (std::vector<int>{kView, kView})) << endKey;
        EXPECT_EQ(log.commands, (std::vector<UINT>{kView, static_cast<UINT>(expected)})) << endKey;
    }
}

// Answering FALSE, the procedure owns the focus: none of the dialog
// manager's choosing when the dialog opens or is activated again, and the
// dialog's keys still reach it.
TEST_F(DialogManagerTest, InitAnsweringFalseLeavesTheFocusToTheProcedure) {
    struct Case {
        LPARAM value;
        int focusId;  // 0: no control of the dialog
    };
    for (Case c : {Case{0, 0}, Case{1, kMinute}}) {
        static std::vector<int> focus;
        focus.clear();
        static HWND ownerWindow;
        ownerWindow = owner;
        RunSteps({
            [] {
                focus.push_back(IsChild(log.dialog, GetFocus()) ? FocusId() : 0);
                SetActiveWindow(ownerWindow);
                SetActiveWindow(log.dialog);
                focus.push_back(IsChild(log.dialog, GetFocus()) ? FocusId() : 0);
                headless::TapKey(VK_ESCAPE);
            },
        });
        EXPECT_EQ(DialogBoxParam(HINSTANCE{}, kTimeDialog, owner, TimeProc, c.value), IDCANCEL) << c.value;
        EXPECT_EQ(focus, (std::vector<int>{c.focusId, c.focusId})) << c.value;
    }
}

// From no control (none, or the dialog itself) the next tab stop is the
// first, not the second; the one before is none; from a control the walk
// wraps. The group walk from no control gives the first control that can be
// used. The Time dialog's tab stops are the hour and the minute fields.
TEST_F(DialogManagerTest, TheWalksFromNoControlStartAtTheFirst) {
    struct Case {
        const char* name;
        std::function<HWND(HWND dialog)> walk;
        int expectedId;  // 0: none
    };
    static const std::vector<Case> cases = {
        {"tab from none", [](HWND d) { return GetNextDlgTabItem(d, HWND{}, FALSE); }, kHour},
        {"tab from the dialog", [](HWND d) { return GetNextDlgTabItem(d, d, FALSE); }, kHour},
        {"back tab from none", [](HWND d) { return GetNextDlgTabItem(d, HWND{}, TRUE); }, 0},
        {"back tab from the first wraps", [](HWND d) { return GetNextDlgTabItem(d, GetDlgItem(d, kHour), TRUE); },
         kMinute},
        {"tab from the last wraps", [](HWND d) { return GetNextDlgTabItem(d, GetDlgItem(d, kMinute), FALSE); }, kHour},
        {"group from none", [](HWND d) { return GetNextDlgGroupItem(d, HWND{}, FALSE); }, IDOK},
        {"group back from the dialog", [](HWND d) { return GetNextDlgGroupItem(d, d, TRUE); }, IDOK},
    };
    static std::vector<int> got;
    got.clear();
    RunSteps({
        [] {
            for (const Case& c : cases) {
                HWND found = c.walk(log.dialog);
                got.push_back(IsWindow(found) ? GetDlgCtrlID(found) : 0);
            }
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kTimeDialog, owner, TimeProc), IDCANCEL);
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].expectedId) << cases[i].name;
}

// The Time dialog answers FALSE to WM_INITDIALOG: the focus is on no
// control. Tab goes to the first tab stop from the dialog itself and from
// nowhere; Shift+Tab from the dialog to the last.
TEST_F(DialogManagerTest, TabWithTheFocusOnNoControlGoesToTheFirstTabStop) {
    struct Case {
        const char* name;
        bool onDialog;  // the focus on the dialog itself, else nowhere
        bool shift;
        int expectedId;
    };
    const Case cases[] = {
        {"tab on the dialog", true, false, kHour},
        {"tab from nowhere", false, false, kHour},
        {"shift tab on the dialog", true, true, kMinute},
    };
    for (const Case& c : cases) {
        static Case current;
        static int focusId;
        current = c;
        focusId = -1;
        RunSteps({
            [] {
                SetFocus(current.onDialog ? log.dialog : HWND{});
                headless::TapKey(VK_TAB, headless::Modifiers{current.shift, false, false});
            },
            [] {
                focusId = IsChild(log.dialog, GetFocus()) ? FocusId() : 0;
                SetFocus(log.dialog);
                headless::TapKey(VK_ESCAPE);
            },
        });
        EXPECT_EQ(DialogBox(HINSTANCE{}, kTimeDialog, owner, TimeProc), IDCANCEL) << c.name;
        EXPECT_EQ(focusId, c.expectedId) << c.name;
    }
}

TEST_F(DialogManagerTest, AClickGoesThroughTheFrameToTheFieldBeneath) {
    static int idAtMinute;
    static char hour[8];
    static char minute[8];
    RunSteps({
        [] {
            idAtMinute = GetDlgCtrlID(WindowFromPoint(dialog_host::CenterOf(GetDlgItem(log.dialog, kMinute))));
            ClickOn(GetDlgItem(log.dialog, kHour));
            headless::TypeText("7");
            ClickOn(GetDlgItem(log.dialog, kMinute));
            headless::TypeText("5");
        },
        [] {
            GetDlgItemText(log.dialog, kHour, hour, sizeof hour);
            GetDlgItemText(log.dialog, kMinute, minute, sizeof minute);
            headless::TapKey(VK_ESCAPE);
        },
    });
    DialogBox(HINSTANCE{}, kTimeDialog, owner, TimeProc);
    EXPECT_EQ(idAtMinute, static_cast<int>(kMinute));
    EXPECT_STREQ(hour, "7");
    EXPECT_STREQ(minute, "5");
}

// The owner's timer shows a message box while the dialog is open; the user
// presses the dialog's Cancel under it. The dialog leaves the screen and
// hears nothing more, though its own loop looks again only after the box.
TEST_F(DialogManagerTest, ADialogEndedUnderAMessageBoxIsGoneAtOnce) {
    static bool visibleAfterCancel;
    static bool ownerEnabledAfterCancel;
    static POINT ok;
    static POINT cancel;
    RunSteps({
        [] {
            SetWindowPos(log.dialog, HWND{}, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ok = dialog_host::CenterOf(GetDlgItem(log.dialog, IDOK));
            cancel = dialog_host::CenterOf(GetDlgItem(log.dialog, IDCANCEL));
            log.openBox = true;
            headless::Wait(1100);
        },
        // Inside the box's loop from here on.
        [] {
            headless::Click(cancel.x, cancel.y);
            headless::Click(ok.x, ok.y);
            headless::Click(cancel.x, cancel.y);
            headless::TapKey(VK_RETURN);
        },
        [] {
            visibleAfterCancel = IsWindowVisible(log.dialog);
            ownerEnabledAfterCancel = IsWindowEnabled(GetParent(log.dialog));
            ClickOn(GetDlgItem(headless::FindWindowByTitle("Box"), IDOK));
        },
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kEditorDialog, owner, EditorProc), IDCANCEL);
    EXPECT_EQ(log.commands, (std::vector<UINT>{IDCANCEL}));
    EXPECT_FALSE(visibleAfterCancel);
    EXPECT_TRUE(ownerEnabledAfterCancel);
    EXPECT_EQ(headless::WindowCount(), 1);
}

// The box is owned by the dialog's disabled owner: when it closes, the
// dialog is active again and its keys work.
TEST_F(DialogManagerTest, AfterAMessageBoxOverTheDialogItsKeysStillWork) {
    static HWND activeAfterBox;
    RunSteps({
        [] {
            log.openBox = true;
            headless::Wait(1100);
        },
        [] { headless::TapKey(VK_RETURN); },  // in the box's loop: closes the box
        [] {
            activeAfterBox = GetActiveWindow();
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(DialogBox(HINSTANCE{}, kEditorDialog, owner, EditorProc), IDCANCEL);
    EXPECT_EQ(activeAfterBox, log.dialog);
}

TEST_F(DialogManagerTest, ChangedSystemColoursReachEveryWindowAndShow) {
    constexpr COLORREF kGreen = RGB(0, 128, 0);
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    static int greenPixels;
    static int buttonPixels;
    static uint32_t background;
    RunSteps({
        [] {
            const int indexes[] = {COLOR_BTNFACE, COLOR_WINDOW, 99};
            const COLORREF colors[] = {kGreen, kYellow, RGB(1, 2, 3)};
            SetSysColors(3, indexes, colors);
        },
        [] {
            RECT button;
            GetWindowRect(GetDlgItem(log.dialog, IDCANCEL), &button);
            greenPixels = 0;
            buttonPixels = (button.right - button.left) * (button.bottom - button.top);
            for (int y = button.top; y < button.bottom; ++y)
                for (int x = button.left; x < button.right; ++x)
                    greenPixels += (headless::ScreenPixel(x, y) & 0xFFFFFF) == 0x008000;
            POINT corner{1, 1};
            ClientToScreen(log.dialog, &corner);
            background = headless::ScreenPixel(corner.x, corner.y) & 0xFFFFFF;
            headless::TapKey(VK_ESCAPE);
        },
    });
    DialogBox(HINSTANCE{}, kEditorDialog, owner, EditorProc);
    EXPECT_EQ(log.colorChanges, 1);
    EXPECT_EQ(log.ownerColorChanges, 1);
    EXPECT_GT(greenPixels, buttonPixels / 2);
    EXPECT_EQ(background, 0xFFFF00u);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), kGreen);
}

}  // namespace
