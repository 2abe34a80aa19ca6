// Every dialog of the program opened at several scale factors on the
// headless display: each control grows with the factor, and no static's
// text is cut at a larger factor where it fits at 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/metrics.h"
#include "platform/profile.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "tests/support/temp_folder.h"

namespace {

// Template ids that both tests open in turn. An id whose dialog does not open leaves its layout
// empty, and the first test stops there.
constexpr int kDialogs[] = {103, 201, 303, 106, 110, 500, 1001, 300, 400};

struct Control {
    int id = 0;
    std::string className;
    std::string text;
    RECT rect{};  // in the dialog's client area
    bool cut = false;
};

// What one opening of a dialog measured. The controls stand in the order GetWindow walks the
// children, so two openings of one template can be compared index by index.
struct Layout {
    RECT window{};
    std::vector<Control> controls;
};

// Posted by Snapshot to itself. The number lies well above WM_USER, where the dialog manager's own
// messages begin.
constexpr UINT kShown = WM_USER + 100;
// Where Snapshot puts its measurements. Open points it at a local Layout for the length of the
// modal call, and it is null outside that call.
Layout* target = nullptr;

// A static's text is cut when, wrapped to the static's width as it is
// drawn, it is wider or taller than the static.
bool IsCut(HWND control, const char* text) {
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    // A fresh device context has a default font, so the control's own font must be selected before
    // the text is measured.
    SelectObject(dc, HFONT{static_cast<uint16_t>(SendMessage(control, WM_GETFONT, 0, 0))});
    // The width is given and the height starts at 0. DT_CALCRECT with word breaks extends the
    // bottom line by line, and moves the right edge out when a single word is too long: in a
    // static 100 wide, a word of 130 gives right = 130.
    RECT needed{0, 0, client.right, 0};
    DrawText(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    ReleaseDC(control, dc);
    return needed.right > client.right || needed.bottom > client.bottom;
}

Control Describe(HWND dialog, HWND child) {
    Control control;
    control.id = GetWindowWord(child, GWW_ID);
    char buffer[256] = {};
    GetClassName(child, buffer, sizeof buffer);
    control.className = buffer;
    GetWindowText(child, buffer, sizeof buffer);
    control.text = buffer;
    // GetWindowRect answers in screen coordinates. Both corners are converted to the client area,
    // so that the dialog's own place on the screen does not enter the comparison.
    GetWindowRect(child, &control.rect);
    POINT topLeft{control.rect.left, control.rect.top};
    POINT bottomRight{control.rect.right, control.rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    control.rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // Other controls and empty statics keep cut = false.
    if (control.className == kStaticClass && !control.text.empty()) control.cut = IsCut(child, control.text.c_str());
    return control;
}

// Stands in for the program's own dialog procedures, so the bare template is measured without
// texts set at run time. WM_INITDIALOG only posts kShown; the measuring happens when that message
// comes back through the dialog's message loop, after initialization is over.
BOOL Snapshot(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        PostMessage(dialog, kShown, 0, 0);
        return TRUE;
    }
    if (message != kShown) return FALSE;
    GetWindowRect(dialog, &target->window);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != HWND{}; child = GetWindow(child, GW_HWNDNEXT))
        target->controls.push_back(Describe(dialog, child));
    // Ends the modal loop, which lets DialogBoxParam return to Open with the layout filled.
    EndDialog(dialog, 1);
    return TRUE;
}

class DialogScaleTest : public ::testing::Test {
protected:
    // The order matters: cached profiles are dropped and the temporary folder is set before
    // LoadSettings and LoadNames read anything.
    void SetUp() override {
        ResetAppState();
        platform::DiscardProfiles();
        platform::SetProfileFolder(folder.path().c_str());
        platform::headless::Install();
        platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
        InstallProgramResources();
        LoadSettings();
        LoadNames();
    }
    void TearDown() override {
        // The factor outlives a single dialog, so it goes back to 1 for the tests that follow in
        // this process.
        platform::SetScaleFactor(1);
        platform::DiscardProfiles();
    }

    // Sets the factor before the dialog is created, since the controls get their sizes at
    // creation. The call is modal, so the layout is complete when it returns.
    static Layout Open(int id, double factor) {
        platform::SetScaleFactor(factor);
        Layout layout;
        target = &layout;
        DialogBoxParam(app.hInstance, id, HWND{}, Snapshot, 0);
        target = nullptr;
        return layout;
    }

    // Destroyed with the fixture object, after TearDown has discarded the profiles.
    testing_support::TempFolder folder;
};

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

TEST_F(DialogScaleTest, EveryControlIsTwiceAsLargeAtTwo) {
    for (int id : kDialogs) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        Layout single = Open(id, 1);
        Layout twice = Open(id, 2);
        ASSERT_FALSE(single.controls.empty());
        ASSERT_EQ(single.controls.size(), twice.controls.size());
        EXPECT_NEAR(Width(twice.window), 2 * Width(single.window), 2);
        EXPECT_NEAR(Height(twice.window), 2 * Height(single.window), 2);
        for (size_t i = 0; i < single.controls.size(); ++i) {
            const RECT& one = single.controls[i].rect;
            const RECT& two = twice.controls[i].rect;
            SCOPED_TRACE("control " + std::to_string(single.controls[i].id));
            // One pixel of slack allows for rounding: a left edge of 11 at factor 1 may lie from
            // 21 to 23 at factor 2.
            EXPECT_NEAR(two.left, 2 * one.left, 1);
            EXPECT_NEAR(two.top, 2 * one.top, 1);
            EXPECT_NEAR(Width(two), 2 * Width(one), 1);
            EXPECT_NEAR(Height(two), 2 * Height(one), 1);
        }
    }
}

TEST_F(DialogScaleTest, NoStaticIsCutThatFitsAtOne) {
    int statics = 0;
    for (int id : kDialogs) {
        Layout single = Open(id, 1);
        for (double factor : {1.5, 2.0}) {
            Layout scaled = Open(id, factor);
            ASSERT_EQ(single.controls.size(), scaled.controls.size());
            for (size_t i = 0; i < single.controls.size(); ++i) {
                const Control& control = scaled.controls[i];
                if (control.className != kStaticClass || control.text.empty()) continue;
                ++statics;
                // A static already cut at factor 1 is no failure here; what fails is a text that
                // fits at 1 and no longer fits at the larger factor.
                EXPECT_FALSE(control.cut && !single.controls[i].cut)
                    << "dialog " << id << " at " << factor << ": \"" << control.text << "\" is cut";
            }
        }
    }
    EXPECT_GT(statics, 0);  // the templates have labels to check
}

}  // namespace
