// Scenario tests of the setup dialogs: WinMain runs in this process on the
// headless display in virtual time, with a settings file of nine formats in
// a temporary folder, and the scripted user works the clock and its dialogs
// one step at a time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "tests/support/clock_scene.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

namespace headless = platform::headless;

constexpr const char* kSetupTitle = "KEZ Time Setup - 2.02";

class DialogScenario : public ::testing::Test {
protected:
    void SetUp() override {
        clock_scene::Open(folder);
        WriteSettings("Format7=3\nBeep=1\nTop=1\n");
    }

    void TearDown() override { clock_scene::Close(); }

    // The main section's keys given and the nine formats a first run writes.
    // The clock stands at 0,0 unless the keys place it: the dialogs then
    // open clear of it, below and to its right.
    void WriteSettings(const std::string& mainKeys, int formats = kDefaultFormatCount) {
        std::string position = mainKeys.find("Position=") == std::string::npos ? "Position=0 0\n" : "";
        std::string text = "[KEZ-Time]\n" + position + mainKeys + "[Format7]\n";
        for (int i = 0; i < formats; ++i) text += std::to_string(i + 1) + "=" + DefaultFormats[i] + "\n";
        folder.Write("devezar.ini", text);
    }

    // Runs the clock. Each step runs when the program waits with the
    // scripted user's earlier actions done; after the last one the clock is
    // closed (if a step has not ended the program first).
    static int RunClock(std::vector<ScenarioStep> steps) {
        ScenarioRules rules;
        rules.end = [] {
            if (IsWindow(app.hwndClock)) DestroyWindow(app.hwndClock);
        };
        Scenario scenario(std::move(steps), std::move(rules));
        int result = WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOWNORMAL);
        platform::SyncProfiles();
        return result;
    }

    // Called by a step: the same step runs again at the next wait.
    static void Repeat() { Scenario::Again(); }
    // Called by a step: these steps run from the next wait on, in place of
    // the rest.
    static void Continue(std::vector<ScenarioStep> steps) { Scenario::Continue(std::move(steps)); }

    std::string File() const { return folder.Read("devezar.ini"); }
    // Whole lines, whatever their line end (CR LF in a file written on Windows).
    bool FileHas(const std::string& line) const {
        std::string file = File();
        std::erase(file, '\r');
        return ("\n" + file).find("\n" + line + "\n") != std::string::npos;
    }

    static HWND Front(const char* title) { return headless::FindWindowByTitle(title); }
    static HWND SetupBox() { return Front(kSetupTitle); }
    static HWND Formats() { return Front("Formats"); }

    static POINT CenterOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return {static_cast<int16_t>((rect.left + rect.right) / 2), static_cast<int16_t>((rect.top + rect.bottom) / 2)};
    }

    static void OpenSetupByDoubleClick() {
        POINT caption = CenterOf(app.hwndClock);
        headless::Wait(600);  // no double click with an earlier press
        headless::DoubleClick(caption.x, caption.y);
    }

    static void ClickItem(HWND dialog, int id) {
        POINT center = CenterOf(GetDlgItem(dialog, id));
        headless::Click(center.x, center.y);
    }

    static int RowHeight(HWND list) {
        HDC dc = GetDC(list);
        SelectObject(dc, HFONT{static_cast<uint16_t>(SendMessage(list, WM_GETFONT, 0, 0))});
        TEXTMETRIC metrics{};
        GetTextMetrics(dc, &metrics);
        ReleaseDC(list, dc);
        return metrics.height;
    }

    // A click on a row that shows at the top of the list.
    static void ClickRow(HWND dialog, int id, int row, bool twice = false) {
        HWND list = GetDlgItem(dialog, id);
        RECT rect{};
        GetWindowRect(list, &rect);
        int x = rect.left + 12;
        int y = rect.top + 2 + RowHeight(list) * row + RowHeight(list) / 2;
        headless::Wait(600);
        if (twice) headless::DoubleClick(x, y);
        else headless::Click(x, y);
    }

    static std::vector<std::string> Rows(HWND dialog, int id) {
        std::vector<std::string> rows;
        int count = static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::string text(
                static_cast<size_t>(SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                '\0');
            SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), MakeFarPointer(text.data()));
            text.resize(text.size() - 1);
            rows.push_back(text);
        }
        return rows;
    }

    static int Selected(HWND dialog, int id) {
        return static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0));
    }

    static std::string ItemText(HWND dialog, int id) {
        char text[256];
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

    // Exclamation beeps since the log was cleared.
    static int WarningBeeps() {
        int count = 0;
        for (int i = 0; i < platform::BeepCount() && i < platform::kBeepLogSize; ++i)
            if (platform::BeepAt(i)->type == MB_ICONEXCLAMATION) ++count;
        return count;
    }

    TempFolder folder;
};

}  // namespace testing_support
