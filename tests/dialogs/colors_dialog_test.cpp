// The colours dialog on the running clock: the scroll codes, real clicks on
// the arrows and the shaft, the preview's and the clock's pixels, the
// settings file, and the brushes counted in the GDI table.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialogs.h"
#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "platform/system/log.h"
#include "resources/kezdlg.h"
#include "tests/dialogs/clock_dialog_fixture.h"

namespace {

using testing_support::ClockDialogFixture;
namespace headless = platform::headless;

// Tests the colours dialog while the clock runs, from a single scroll message to the pixels on the
// screen and the count of GDI objects. A test hands RunStages its stages: one opens the dialog,
// later ones click or send scrolls, and the last ones look at the result. Clicks, keys and Open
// are only queued, so their effect is read in a later stage, while SendScroll has finished when it
// returns. The choice being made lives in app.colorsTextIndex, app.colorsBackIndex and
// app.colorsPreviewBrush; the clock's own colours change on OK.
constexpr const char* kCaption = "Colors";
constexpr const char* kSetupCaption = "KEZ Time Setup - 2.02";

// A COLORREF has red in its lowest byte, a screen pixel has blue there. RGB(1, 2, 3) is 0x030201
// as a COLORREF and becomes 0x010203 here.
uint32_t Rgb(COLORREF color) {
    return static_cast<uint32_t>(GetRValue(color)) << 16 | static_cast<uint32_t>(GetGValue(color)) << 8 |
           GetBValue(color);
}

// Compares channel by channel and leaves the top byte out. A difference of 40 still passes: 215 is
// near 255, 214 is not.
bool Near(uint32_t pixel, uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8) {
        int difference = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
        if (difference > 40 || difference < -40) return false;
    }
    return true;
}

class ColorsDialogTest : public ClockDialogFixture {
protected:
    static HWND Bar(int id) { return Item(kCaption, id); }

    // The arrows sit at the bar's ends, as wide as the bar is high.
    static void ClickArrow(int id, bool right, int times = 1) {
        RECT rect{};
        GetWindowRect(Bar(id), &rect);
        int y = (rect.top + rect.bottom) / 2;
        // rect.right is one past the last pixel, so both points lie two pixels in from their end.
        // The clicks are queued and move the bar after the stage is over.
        for (int i = 0; i < times; ++i) headless::Click(right ? rect.right - 3 : rect.left + 2, y);
    }

    // A point of the bar's shaft a quarter of the way from one end.
    static void ClickShaft(int id, bool nearRight) {
        RECT rect{};
        GetWindowRect(Bar(id), &rect);
        // A quarter of the length is meant to clear the arrow at that end; with the thumb at the
        // other end the click lands on bare shaft and asks for a page.
        int quarter = (rect.right - rect.left) / 4;
        headless::Click(nearRight ? rect.right - quarter : rect.left + quarter, (rect.top + rect.bottom) / 2);
    }

    // How many of the preview's pixels show the colour, or nearly (the
    // edges of smoothed glyphs blend into the background).
    static int PreviewPixels(COLORREF color) {
        // Reads the composed screen, so the dialog must be painted and uncovered; stages begin
        // when nothing is waiting to be done.
        RECT rect{};
        GetWindowRect(Item(kCaption, kColorsPreview), &rect);
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (Near(headless::ScreenPixel(x, y), Rgb(color))) ++count;
        return count;
    }

    // Sends what a bar would send: the code in wParam, the thumb position and the bar's handle
    // packed in lParam. The bar itself takes no part, so a position that has moved afterwards was
    // set by the dialog.
    static void SendScroll(int barId, WPARAM code, WORD thumb) {
        HWND dialog = Dialog(kCaption);
        SendMessage(dialog, WM_HSCROLL, code, MAKELPARAM(thumb, HandleValue(GetDlgItem(dialog, barId))));
    }
};

// Lines step by one and stop at 0 and 15, thumb tracking takes the thumb's position, and pages,
// the final thumb position and the end of a scroll change no index. A background scroll makes a
// new brush even when the index stays, as at 15 going down; a text scroll keeps the brush.
TEST_F(ColorsDialogTest, ScrollCodesStepWithinTheRangeAndEveryBackgroundScrollRemakesThePreviewBrush) {
    struct Case {
        int bar;
        int16_t start;
        WPARAM code;
        WORD thumb;
        int16_t expected;
    };
    static const Case kCases[] = {
        {kColorsTextBar, 4, SB_LINEDOWN, 0, 5},        {kColorsTextBar, 15, SB_LINEDOWN, 0, 15},
        {kColorsTextBar, 4, SB_LINEUP, 0, 3},          {kColorsTextBar, 0, SB_LINEUP, 0, 0},
        {kColorsTextBar, 4, SB_PAGEUP, 0, 4},          {kColorsTextBar, 4, SB_PAGEDOWN, 0, 4},
        {kColorsTextBar, 4, SB_THUMBTRACK, 9, 9},      {kColorsTextBar, 4, SB_THUMBPOSITION, 9, 4},
        {kColorsTextBar, 4, SB_ENDSCROLL, 0, 4},       {kColorsBackgroundBar, 15, SB_LINEDOWN, 0, 15},
        {kColorsBackgroundBar, 0, SB_LINEUP, 0, 0},    {kColorsBackgroundBar, 7, SB_LINEDOWN, 0, 8},
        {kColorsBackgroundBar, 7, SB_PAGEDOWN, 0, 7},  {kColorsBackgroundBar, 7, SB_THUMBTRACK, 0, 0},
        {kColorsBackgroundBar, 7, SB_ENDSCROLL, 0, 7},
    };
    RunStages({
        [this] { Open(kColorsDialog, ColorsDlgProc); },
        [] {
            for (const Case& c : kCases) {
                bool text = c.bar == kColorsTextBar;
                int16_t* index = text ? &app.colorsTextIndex : &app.colorsBackIndex;
                int16_t* other = text ? &app.colorsBackIndex : &app.colorsTextIndex;
                *index = c.start;
                // Index and bar are set by hand to the same start, so a code that does nothing
                // must leave both there.
                SetScrollPos(Bar(c.bar), SB_CTL, c.start, FALSE);
                int16_t otherBefore = *other;
                // Comparing handles works only if the new brush is made before the old one is
                // deleted, as a freed handle could be given out again.
                HBRUSH brushBefore = app.colorsPreviewBrush;
                SendScroll(c.bar, c.code, c.thumb);
                SCOPED_TRACE(testing::Message() << "bar " << c.bar << " from " << c.start << " code " << c.code);
                EXPECT_EQ(*index, c.expected);
                EXPECT_EQ(GetScrollPos(Bar(c.bar), SB_CTL), c.expected);
                EXPECT_EQ(*other, otherBefore);
                EXPECT_NE(app.colorsPreviewBrush, HBRUSH{});
                if (text) EXPECT_EQ(app.colorsPreviewBrush, brushBefore);
                else EXPECT_NE(app.colorsPreviewBrush, brushBefore);
            }
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(opened.lastResult, IDCANCEL);
}

// Follows a choice all the way: from the default colours 2 and 12 to 0 and 15, into the preview,
// the clock's pixels and the file.
TEST_F(ColorsDialogTest, ArrowClicksChooseTheColoursAndOkRepaintsTheClockAndSaves) {
    folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\n[Format7]\n1=$h2:$n2:$s2\n");
    int textBarAfterShaft{};
    int previewBackground{};
    int previewText{};
    uint32_t clockBefore{};
    uint32_t clockAfter{};
    RunStages({
        [&] {
            clockBefore = headless::ScreenPixel(1, 1);
            Open(kColorsDialog, ColorsDlgProc);
        },
        [&] {
            EXPECT_EQ(GetScrollPos(Bar(kColorsTextBar), SB_CTL), 2);
            EXPECT_EQ(GetScrollPos(Bar(kColorsBackgroundBar), SB_CTL), 12);
            ClickArrow(kColorsTextBar, false, 3);       // 2, 1, 0, and no further
            ClickArrow(kColorsBackgroundBar, true, 4);  // 13, 14, 15, and no further
        },
        [&] {
            // The text bar stands at 0 and the click is near its right end, so a page that worked
            // would move it up from 0.
            ClickShaft(kColorsTextBar, true);  // a page: nothing
        },
        [&] {
            // Read before OK, while the preview is still on the screen.
            textBarAfterShaft = GetScrollPos(Bar(kColorsTextBar), SB_CTL);
            previewBackground = PreviewPixels(Palette16[15]);
            previewText = PreviewPixels(Palette16[0]);
            ClickAt(CenterOf(Item(kCaption, IDOK)));
        },
        [&] { headless::Wait(1000); },  // a tick paints the text in the new colours
        [&] { clockAfter = headless::ScreenPixel(1, 1); },
    });
    EXPECT_EQ(opened.lastResult, IDOK);
    EXPECT_EQ(textBarAfterShaft, 0);
    EXPECT_GT(previewBackground, 100);
    EXPECT_GT(previewText, 5);
    EXPECT_EQ(app.textColorIndex, 0);
    EXPECT_EQ(app.backColorIndex, 15);
    // The pixel at (1, 1) is the clock's background, a flat colour, so it is compared exactly and
    // not with Near.
    EXPECT_EQ(clockBefore & 0xFFFFFF, Rgb(Palette16[12]));
    EXPECT_EQ(clockAfter & 0xFFFFFF, Rgb(Palette16[15]));
    std::string file = File();
    EXPECT_NE(file.find("Text Color=0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Back Color=15\n"), std::string::npos) << file;
}

// Opened from the setup dialog, which stays open and active: OK repaints
// the whole clock, so no strip of the old background stays below its text
// after the next tick.
TEST_F(ColorsDialogTest, OkRepaintsTheWholeClockWhileTheSetupDialogStaysOpen) {
    folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\n[Format7]\n1=$h2:$n2:$s2\n");
    int oldBackground{};
    int clockPixels{};
    // A value that fails the test, in case the last stage is not reached; 0 would pass without a
    // pixel having been looked at.
    oldBackground = -1;
    RunStages({
        [&] { Open(kSetupDialog, SetupDlgProc); },
        [&] { ClickAt(CenterOf(Item(kSetupCaption, kColorsDialog))); },
        [&] { ClickArrow(kColorsBackgroundBar, true); },
        [&] { ClickAt(CenterOf(Item(kCaption, IDOK))); },
        [&] { headless::Wait(1000); },
        [&] {
            RECT clock{};
            GetWindowRect(app.hwndClock, &clock);
            oldBackground = 0;
            clockPixels = (clock.right - clock.left) * (clock.bottom - clock.top);
            // Walks the clock's whole rectangle and counts exact matches with colour 12, the
            // background before the click took it to 13.
            for (int y = clock.top; y < clock.bottom; ++y)
                for (int x = clock.left; x < clock.right; ++x)
                    oldBackground += (headless::ScreenPixel(x, y) & 0xFFFFFF) == Rgb(Palette16[12]);
            EXPECT_NE(Dialog(kSetupCaption), HWND{});
            headless::TapKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(app.backColorIndex, 13);
    EXPECT_GT(clockPixels, 100);
    EXPECT_EQ(oldBackground, 0);
}

// The clicks take the text from 6 to 8 and the background from 9 to 7, so Cancel has changes to
// throw away, and a preview brush remade twice to release.
TEST_F(ColorsDialogTest, CancelReleasesThePreviewBrushAndChangesNothing) {
    folder.Write("devezar.ini", "[KEZ-Time]\nText Color=6\nBack Color=9\n");
    std::string fileBefore{};
    int objectsBefore{};
    int objectsAfter{};
    RunStages({
        [&] {
            // Both counts are taken with the clock running and no dialog open, so the objects the
            // clock holds are in each of them.
            fileBefore = File();
            objectsBefore = platform::GdiObjectsInUse();
            Open(kColorsDialog, ColorsDlgProc);
        },
        [&] {
            EXPECT_EQ(GetScrollPos(Bar(kColorsTextBar), SB_CTL), 6);
            EXPECT_EQ(GetScrollPos(Bar(kColorsBackgroundBar), SB_CTL), 9);
            ClickArrow(kColorsTextBar, true, 2);
            ClickArrow(kColorsBackgroundBar, false, 2);
        },
        [&] { ClickAt(CenterOf(Item(kCaption, IDCANCEL))); },
        [&] { objectsAfter = platform::GdiObjectsInUse(); },
    });
    EXPECT_EQ(opened.lastResult, IDCANCEL);
    EXPECT_EQ(app.textColorIndex, 6);
    EXPECT_EQ(app.backColorIndex, 9);
    EXPECT_EQ(app.colorsPreviewBrush, HBRUSH{});
    EXPECT_EQ(objectsAfter, objectsBefore);
    EXPECT_EQ(File(), fileBefore);
}

// The clock closed under the open dialog takes the dialog with it; its brush
// goes too.
TEST_F(ColorsDialogTest, TheClockClosedUnderTheDialogReleasesThePreviewBrush) {
    LoadIcon(HINSTANCE{1}, "DevEzar");  // made once and kept for the run
    // Taken before WinMain starts and compared after it has ended, so a brush left by either the
    // clock or the dialog would show.
    int objectsBefore = platform::GdiObjectsInUse();
    RunStages({
        [this] { Open(kColorsDialog, ColorsDlgProc); },
        [] { ClickArrow(kColorsBackgroundBar, true); },
        [] { DestroyWindow(app.hwndClock); },
    });
    // DialogBox did return, although the dialog was destroyed and not ended by a button.
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(app.colorsPreviewBrush, HBRUSH{});
    EXPECT_EQ(platform::GdiObjectsInUse(), objectsBefore);
}

// Each OK hands the clock a brush and releases the one it replaces (all but
// the class's own, which lasts the run); each Cancel releases its preview.
TEST_F(ColorsDialogTest, HundredRoundsOfOkAndCancelKeepTheGdiObjectCountFlat) {
    LoadIcon(HINSTANCE{1}, "DevEzar");  // made once and kept for the run
    int objectsAtStart{};
    int objectsAfterFirstOk{};
    std::vector<int> counts{};
    counts.clear();
    objectsAtStart = platform::GdiObjectsInUse();
    int warningsBefore = platform::WarningCount();
    std::vector<Stage> stages;
    for (int round = 0; round < 100; ++round) {
        stages.push_back([&] { Open(kColorsDialog, ColorsDlgProc); });
        stages.push_back([&, round] {
            // Two rounds go right and two left, with OK on the even ones: 12 to 13 kept, 14
            // cancelled, back to 12 kept, 11 cancelled. The index is at 12 again after four rounds
            // and stays clear of the ends, where a click would change nothing.
            ClickArrow(kColorsBackgroundBar, round % 4 < 2);
            headless::TapKey(round % 2 == 0 ? VK_RETURN : VK_ESCAPE);
        });
        stages.push_back([&, round] {
            // The baseline comes after the first OK, not before it: that one replaces the class's
            // own brush, which is not released, so the count settles only then.
            if (round == 0) objectsAfterFirstOk = platform::GdiObjectsInUse();
            else counts.push_back(platform::GdiObjectsInUse());
        });
    }
    RunStages(stages);
    EXPECT_EQ(opened.count, 100);
    EXPECT_EQ(counts, std::vector<int>(99, objectsAfterFirstOk));
    // With the clock gone, the brush from the last OK must be gone too.
    EXPECT_EQ(platform::GdiObjectsInUse(), objectsAtStart);
    EXPECT_EQ(platform::WarningCount(), warningsBefore);
}

// Uses up the GDI table with brushes of its own until it is released or destroyed, so that code
// under test meets a failing CreateSolidBrush.
class FullGdiTable {
public:
    FullGdiTable() {
        // Ends at the first null handle, which is the sign of a full table and is not stored.
        for (HBRUSH brush; (brush = CreateSolidBrush(RGB(1, 2, 3))) != HBRUSH{};) fillers.push_back(brush);
    }
    ~FullGdiTable() { Release(); }
    // Emptying the list makes a second call harmless: the destructor after an explicit Release
    // deletes nothing twice.
    void Release() {
        for (HBRUSH brush : fillers) DeleteObject(brush);
        fillers.clear();
    }

private:
    std::vector<HBRUSH> fillers;
};

// Fills the table twice: first under an open dialog, where a background scroll must fail without
// losing the old brush, and then before opening, where the dialog must give IDCANCEL.
TEST_F(ColorsDialogTest, WithTheGdiTableFullTheOldBrushStaysAndTheDialogBeeps) {
    // Lives on the heap because it is made in one stage and deleted in a later one.
    FullGdiTable* full{};
    HBRUSH brushBefore{};
    int beepsBefore{};
    int fullOpenResult{};
    platform::SetWarningsQuiet(true);  // the table full is warned about
    RunStages({
        [&] { Open(kColorsDialog, ColorsDlgProc); },
        [&] {
            full = new FullGdiTable;
            brushBefore = app.colorsPreviewBrush;
            beepsBefore = platform::BeepCount();
            // No brush can be made, so index, bar and preview brush must all stay as they were,
            // with one beep to tell the user.
            SendScroll(kColorsBackgroundBar, SB_LINEDOWN, 0);
            EXPECT_EQ(platform::BeepCount(), beepsBefore + 1);
            EXPECT_EQ(platform::BeepAt(platform::BeepCount() - 1)->type, 0x30u);
            EXPECT_EQ(app.colorsBackIndex, 12);
            EXPECT_EQ(GetScrollPos(Bar(kColorsBackgroundBar), SB_CTL), 12);
            EXPECT_EQ(app.colorsPreviewBrush, brushBefore);
            SendScroll(kColorsTextBar, SB_LINEDOWN, 0);  // needs no brush
            EXPECT_EQ(app.colorsTextIndex, 3);
            full->Release();
            // The same scroll with room in the table goes through, from 12 to 13: the failure has
            // left the dialog usable.
            SendScroll(kColorsBackgroundBar, SB_LINEDOWN, 0);
            EXPECT_EQ(app.colorsBackIndex, 13);
            EXPECT_NE(app.colorsPreviewBrush, brushBefore);
            headless::TapKey(VK_RETURN);
        },
        [&] {
            delete full;
            // Filled anew, since Release had made room. Open only posts its message, so the table
            // is still full when the dialog starts after this stage.
            full = new FullGdiTable;  // now the dialog cannot even begin
            beepsBefore = platform::BeepCount();
            Open(kColorsDialog, ColorsDlgProc);
        },
        [&] {
            fullOpenResult = opened.lastResult;
            // Frees the table before the clock goes on, as it may need objects of its own.
            delete full;
            full = nullptr;
        },
    });
    EXPECT_EQ(opened.count, 2);
    platform::SetWarningsQuiet(false);
    EXPECT_EQ(fullOpenResult, IDCANCEL);
    EXPECT_EQ(app.textColorIndex, 3);
    EXPECT_EQ(app.backColorIndex, 13);
}

// The alarm's box opens under the dialog; the dialog, cancelled meanwhile,
// stays until the box closes, and what still reaches it does nothing.
TEST_F(ColorsDialogTest, AfterCancelUnderTheAlarmBoxFurtherScrollsAndOkDoNothing) {
    folder.Write("devezar.ini", "[KEZ-Time]\nAlarm Hour=9\nAlarm Min=6\n");
    // Ten seconds before the alarm, which leaves time for the dialog to open first.
    SetTime(9, 5, 50);
    HWND dialog{};
    int objectsAfterCancel{};
    HBRUSH clockBrush{};
    int warningsBefore = platform::WarningCount();
    RunStages({
        [&] { Open(kColorsDialog, ColorsDlgProc); },
        [&] {
            dialog = Dialog(kCaption);
            // The stage repeats, a tick at a time, until the alarm's box is there; the stages
            // after it then run with the box open over the dialog.
            if (Dialog("KEZ Time") == HWND{}) Again();
        },
        [&] {
            clockBrush = app.backBrush;
            // Remakes the preview brush before the Cancel, so there is a changed choice to drop.
            SendScroll(kColorsBackgroundBar, SB_LINEDOWN, 0);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            ASSERT_TRUE(IsWindow(dialog));  // ended, and kept until the box closes
            objectsAfterCancel = platform::GdiObjectsInUse();
            // The dialog has been cancelled and its brush released. A scroll must not make another
            // one, and OK must not hand the clock a colour or a brush.
            SendScroll(kColorsBackgroundBar, SB_LINEDOWN, 0);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            EXPECT_EQ(platform::GdiObjectsInUse(), objectsAfterCancel);
            EXPECT_EQ(app.backBrush, clockBrush);
            EXPECT_EQ(app.backColorIndex, 12);
            // With the box closed, the dialog's own loop gets control back and DialogBox can
            // return.
            headless::TapKey(VK_RETURN);  // closes the box
        },
    });
    // The first Cancel decides the result; the OK sent after it has not replaced it.
    EXPECT_EQ(opened.lastResult, IDCANCEL);
    EXPECT_EQ(platform::WarningCount(), warningsBefore);
}

}  // namespace
