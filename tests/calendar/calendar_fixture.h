// Scenario tests of the calendar and the holidays editor: each dialog runs
// modally on the headless display in virtual time, with its settings file in
// a temporary folder, and the test acts at the moments the dialog waits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "resources/kezdlg.h"
#include "resources/resources.h"
#include "state/app_state.h"
#include "tests/support/clock_scene.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

namespace headless = platform::headless;

// A step of a dialog scenario: it gets the dialog and may act on it
// directly or queue what the scripted user does next.
using DialogStep = std::function<void(HWND dialog)>;

class CalendarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock_scene::Open(folder);
        SetDate(1996, 4, 22);  // a Monday
    }

    void TearDown() override { clock_scene::Close(); }

    // The clock's time, as the last expansion left it in app.now.
    static void SetDate(int year, int month, int day) {
        headless::Install();  // a fresh script: time may go back
        platform::SetVirtualLocalTime(year, month, day, 9, 5, 7);
        headless::SetTimeLimit(platform::NowMilliseconds() + 3600 * 1000);
        app.now = ReadLocalTime();
    }

    static void StoreHolidays(int month, const char* list) {
        WritePrivateProfileString("Holidays", std::to_string(month).c_str(), list, "devezar.ini");
    }
    static std::string StoredHolidays(int month) {
        char value[256];
        GetPrivateProfileString("Holidays", std::to_string(month).c_str(), "<absent>", value, sizeof value,
                                "devezar.ini");
        return value;
    }

    // Runs dialog `id` with its procedure. Each step runs once the dialog
    // waits with nothing of the script left and everything painted; after
    // the last one a dialog still open is ended with -7. Returns DialogBox's
    // result.
    static int RunDialog(int id, DLGPROC procedure, std::vector<DialogStep> steps) {
        HWND dialog{};
        std::vector<ScenarioStep> scenarioSteps;
        for (DialogStep& step : steps) scenarioSteps.push_back([&dialog, step] { step(dialog); });
        ScenarioRules rules;
        rules.ready = [&dialog, id] {
            dialog = FrontDialog(id);
            return dialog != HWND{};
        };
        rules.end = [&dialog] { EndDialog(dialog, -7); };
        // A step that queued nothing would leave the loop waiting (or let
        // the wait end it): a message brings it round, through EndDialog
        // and painting, and a moment passing runs this step again.
        rules.afterEach = [&dialog] {
            PostMessage(dialog, WM_NULL, 0, 0);
            headless::Wait(1);
        };
        Scenario scenario(std::move(scenarioSteps), std::move(rules));
        // The idle step runs once per wait; a moment passing first makes sure
        // it runs at the dialog's first wait too, whatever ran before.
        headless::Wait(1);
        int result = DialogBox(HINSTANCE{}, id, HWND{}, procedure);
        // A loop that ran dry posted the quit message again: take it, so the
        // next dialog of the test runs.
        MSG left;
        while (PeekMessage(&left, HWND{}, 0, 0, PM_REMOVE)) {}
        return result;
    }

    static HWND FrontDialog(int id) {
        return headless::FindWindowByTitle(id == kCalendarDialog ? "Calendar" : "Holidays");
    }

    static std::string TextOf(HWND dialog, int id) {
        char text[64];
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    static RECT ScreenRect(HWND dialog, int id) {
        RECT rect{};
        GetWindowRect(GetDlgItem(dialog, id), &rect);
        return rect;
    }

    // How many pixels of the control show `rgb` (0xRRGGBB), each channel
    // within 40 of it: the cores of smoothed glyphs, not their blended edges.
    static int PixelsOf(HWND dialog, int id, uint32_t rgb) {
        RECT rect = ScreenRect(dialog, id);
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                uint32_t pixel = headless::ScreenPixel(x, y);
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8) {
                    int difference = static_cast<int>((pixel >> shift) & 0xFF) -
                                     static_cast<int>((rgb >> shift) & 0xFF);
                    near = near && difference > -40 && difference < 40;
                }
                if (near) ++count;
            }
        return count;
    }

    TempFolder folder;
};

}  // namespace testing_support
