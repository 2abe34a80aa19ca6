// Every label, button, check box and list row of the setup dialogs shows
// its whole text: each dialog opens on the headless display, run by its own procedure
// with the texts it sets itself, and every control's text is measured in the
// control's own font against the room the control gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "format/expand_format.h"
#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/gdi.h"
#include "platform/metrics.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "tests/support/temp_folder.h"

namespace {

namespace headless = platform::headless;

struct Opening {
    int id;
    DLGPROC procedure;
    LPARAM value;
};

constexpr Opening kOpenings[] = {
    {kSetupDialog, SetupDlgProc, 0},
    {kFormatsDialog, FormatsDlgProc, 0},
    {kVariablesDialog, VariablesDlgProc, 0},
    {kMonthNamesDialog, NamesDlgProc, kMonthCount},
    {kDayNamesDialog, NamesDlgProc, kDayCount},
    {kColorsDialog, ColorsDlgProc, 0},
    {kAlarmDialog, AlarmDlgProc, 0},
};

// Check boxes draw their square and a gap before the text.
constexpr int kCheckBoxTextLeft = 16;
constexpr UINT kMeasure = WM_USER + 100;

const Opening* current = nullptr;
std::vector<std::string> cutTexts;

// The text as drawn: an ampersand marks the next letter and is not shown.
std::string Shown(const char* text) {
    std::string shown;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '&' && at[1] != '\0') ++at;
        shown += *at;
    }
    return shown;
}

int TextWidth(HWND control, const std::string& text) {
    HDC dc = GetDC(control);
    SelectObject(dc, HFONT{static_cast<uint16_t>(SendMessage(control, WM_GETFONT, 0, 0))});
    int width = LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
    ReleaseDC(control, dc);
    return width;
}

// The room for the text: the client width, less the square of a check box.
int Room(HWND control, const char* className) {
    RECT client{};
    GetClientRect(control, &client);
    DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    DWORD type = style & 0x0F;
    bool checkBox = std::strcmp(className, kButtonClass) == 0 && type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON;
    return client.right - (checkBox ? kCheckBoxTextLeft : 0);
}

void NoteCut(const std::string& shown, int width, int room) {
    if (width > room)
        cutTexts.push_back(std::to_string(current->id) + " at " + std::to_string(platform::ScaleFactor()) + " \"" +
                           shown + "\": " + std::to_string(width) + " pixels in " + std::to_string(room));
}

// A list box's rows as it draws them: after the row's indent, tabs
// expanded, beside the scroll bar where the rows do not all fit.
void MeasureListRows(HWND list) {
    HDC dc = GetDC(list);
    SelectObject(dc, HFONT{static_cast<uint16_t>(SendMessage(list, WM_GETFONT, 0, 0))});
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    RECT client{};
    GetClientRect(list, &client);
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    bool scrolls = count * metrics.height > client.bottom;
    int room = client.right - (scrolls ? platform::ScrollBarWidth() : 0) - platform::ListRowIndent();
    for (int index = 0; index < count; ++index) {
        char row[128] = "";
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), MakeFarPointer(row));
        RECT needed{0, 0, 0, 0};
        DrawText(dc, row, -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        NoteCut(row, needed.right - needed.left, room);
    }
    ReleaseDC(list, dc);
}

void MeasureControls(HWND dialog) {
    for (HWND control = GetWindow(dialog, GW_CHILD); control != HWND{}; control = GetWindow(control, GW_HWNDNEXT)) {
        char className[32];
        char text[128];
        GetClassName(control, className, sizeof className);
        if (std::strcmp(className, kListBoxClass) == 0) MeasureListRows(control);
        if (std::strcmp(className, kStaticClass) != 0 && std::strcmp(className, kButtonClass) != 0) continue;
        GetWindowText(control, text, sizeof text);
        std::string shown = Shown(text);
        if (shown.empty()) continue;
        NoteCut(shown, TextWidth(control, shown), Room(control, className));
    }
}

BOOL Measuring(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMeasure) {
        MeasureControls(dialog);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    BOOL answer = current->procedure(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) PostMessage(dialog, kMeasure, 0, 0);
    return answer;
}

TEST(DialogTextTest, EveryLabelButtonAndCheckBoxShowsItsWholeText) {
    testing_support::TempFolder folder;
    ResetAppState();
    platform::DiscardProfiles();
    platform::SetProfileFolder(folder.path().c_str());
    headless::Install();
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    InstallProgramResources();
    LoadSettings();
    LoadNames();
    char text[kFormatSize];
    ExpandFormat(app.currentFormat, text);
    cutTexts.clear();
    for (double scale : {1.0, 1.5, 2.0}) {
        platform::SetScaleFactor(scale);
        for (const Opening& opening : kOpenings) {
            current = &opening;
            EXPECT_EQ(DialogBoxParam(app.hInstance, opening.id, HWND{}, Measuring, opening.value), IDCANCEL)
                << "dialog " << opening.id << " at " << scale;
        }
    }
    platform::SetScaleFactor(1);
    std::string report;
    for (const std::string& cut : cutTexts) report += cut + "\n";
    EXPECT_TRUE(cutTexts.empty()) << report;
    platform::DiscardProfiles();
}

}  // namespace
