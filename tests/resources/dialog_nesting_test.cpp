// The window and GDI tables hold the deepest the clock goes: the setup
// dialog, the calendar (51 controls) and its holidays editor, each from the
// program's own template, a message box over them and the alarm's box over
// that, with room to spare.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/system.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"

namespace {

namespace headless = platform::headless;

constexpr UINT kOpenNext = WM_USER + 100;
constexpr UINT kAlarmTimer = 7;

// Each dialog opens the next of the chain as soon as it runs and ends with
// what the next one gave; the last opens the message boxes.
constexpr int kChain[] = {kSetupDialog, kCalendarDialog, kHolidaysDialog};

struct Deepest {
    int level = 0;
    int boxResult = -1;
    int alarmResult = -1;
    UINT freeUser = 0;
    UINT freeGdi = 0;
};
Deepest deepest;

BOOL ChainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void OpenNext(HWND dialog, int level) {
    deepest.level = level;
    if (level + 1 < static_cast<int>(std::size(kChain))) {
        EndDialog(dialog, DialogBoxParam(HINSTANCE{}, kChain[level + 1], dialog, ChainProc, level + 1));
        return;
    }
    // The alarm's box comes from a timer while the first box runs its loop.
    SetTimer(dialog, kAlarmTimer, 500, nullptr);
    deepest.boxResult = MessageBox(dialog, "Not a valid date", "Holidays", MB_ICONEXCLAMATION);
    EndDialog(dialog, 1);
}

// Over the first box, which has the focus (its OK button), and owned by it,
// so that the focus goes back to it when the alarm's box closes.
void OpenAlarmBox(HWND dialog) {
    KillTimer(dialog, kAlarmTimer);
    HWND firstBox = GetParent(GetFocus());
    headless::SetIdleStep([] {
        deepest.freeUser = GetFreeSystemResources(GFSR_USERRESOURCES);
        deepest.freeGdi = GetFreeSystemResources(GFSR_GDIRESOURCES);
        headless::TapKey(VK_RETURN);  // the alarm's box
        headless::SetIdleStep([] {
            headless::TapKey(VK_RETURN);  // the first box
            headless::SetIdleStep(nullptr);
        });
    });
    deepest.alarmResult = MessageBox(firstBox, "Alarm !!!", "KEZ Time", MB_ICONINFORMATION);
}

BOOL ChainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: PostMessage(dialog, kOpenNext, static_cast<WPARAM>(lParam), 0); return TRUE;
        case kOpenNext: OpenNext(dialog, static_cast<int>(wParam)); return TRUE;
        case WM_TIMER:
            if (wParam == kAlarmTimer) OpenAlarmBox(dialog);
            return TRUE;
        default: return FALSE;
    }
}

TEST(DialogNestingTest, TheDeepestChainOfDialogsAndBoxesFitsWithRoomToSpare) {
    headless::Install();
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    headless::SetTimeLimit(platform::NowMilliseconds() + 600 * 1000);
    InstallProgramResources();
    deepest = Deepest{};
    EXPECT_EQ(DialogBoxParam(HINSTANCE{}, kChain[0], HWND{}, ChainProc, 0), 1);
    EXPECT_EQ(deepest.level, 2);
    EXPECT_EQ(deepest.boxResult, IDOK);
    EXPECT_EQ(deepest.alarmResult, IDOK);
    // A fifth of each table free at the deepest point.
    EXPECT_GE(deepest.freeUser, 20u);
    EXPECT_GE(deepest.freeGdi, 20u);
    EXPECT_EQ(headless::WindowCount(), 0);
}

}  // namespace
