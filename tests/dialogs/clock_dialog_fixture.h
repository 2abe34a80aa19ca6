// A fixture for the clock's dialogs as a user meets them: WinMain runs in
// this process on the headless display in virtual time, with its settings
// file in a temporary folder, and a test goes through a list of stages, one
// each time the program waits with nothing queued. A stage may open one of
// the clock's dialogs, owned by the clock, as the setup dialog would; the
// stages after it then run inside that dialog's modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/winmain.h"
#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "resources/resources.h"
#include "state/app_state.h"
#include "tests/support/clock_scene.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

namespace headless = platform::headless;

// The dialogs a test opened: which procedure the next one runs, what the
// latest DialogBox gave and how many have returned.
struct OpenedDialogs {
    DLGPROC procedure = nullptr;
    int lastResult = 0;
    int count = 0;
};

class ClockDialogFixture : public ::testing::Test {
protected:
    using Stage = ScenarioStep;

    void SetUp() override {
        clock_scene::Open(folder);
        opened = OpenedDialogs{};
        WNDCLASS openerClass{};
        openerClass.procedure = OpenerProc;
        openerClass.className = "DialogOpener";
        RegisterClass(&openerClass);
        opener = CreateWindowEx(0, "DialogOpener", "", WS_POPUP, 0, 0, 0, 0, HWND{}, 0, HINSTANCE{}, 0);
    }

    void TearDown() override {
        if (IsWindow(opener)) DestroyWindow(opener);
        UnregisterClass("DialogOpener", HINSTANCE{});
        clock_scene::Close();
    }

    static void SetTime(int hour, int minute, int second) { clock_scene::SetTime(hour, minute, second); }

    // Runs the clock through the stages; once they are done and the script
    // is empty, the clock is closed. Returns WinMain's exit code.
    int RunStages(std::vector<Stage> stages) {
        ScenarioRules rules;
        rules.afterScript = false;
        rules.end = [] {
            if (headless::ScriptDone() && IsWindow(app.hwndClock)) DestroyWindow(app.hwndClock);
        };
        Scenario scenario(std::move(stages), std::move(rules));
        int result = WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOWNORMAL);
        platform::SyncProfiles();
        return result;
    }

    // Called by a stage: run this stage again at the next wait (after the
    // next tick when it queued nothing), as when it waits for a window.
    static void Again() { Scenario::Again(); }

    // Opens the dialog once the current stage is over, from the clock's own
    // message loop, and notes what DialogBox gives.
    void Open(int id, DLGPROC procedure) {
        opened.procedure = procedure;
        PostMessage(opener, kOpenMessage, static_cast<WPARAM>(id), 0);
    }

    static HWND Dialog(const char* caption) { return headless::FindWindowByTitle(caption); }
    static HWND Item(const char* caption, int id) { return GetDlgItem(Dialog(caption), id); }

    static POINT CenterOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return POINT{static_cast<int16_t>((rect.left + rect.right) / 2),
                     static_cast<int16_t>((rect.top + rect.bottom) / 2)};
    }
    static void ClickAt(POINT point) { headless::Click(point.x, point.y); }

    std::string File() const { return folder.Read("devezar.ini"); }

    TempFolder folder;
    HWND opener{};
    static inline OpenedDialogs opened;

private:
    static constexpr UINT kOpenMessage = WM_USER + 1;

    static LRESULT OpenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kOpenMessage) return DefWindowProc(window, message, wParam, lParam);
        int result = DialogBox(app.hInstance, static_cast<int>(wParam), app.hwndClock, opened.procedure);
        opened.lastResult = result;
        ++opened.count;
        return 0;
    }
};

}  // namespace testing_support
