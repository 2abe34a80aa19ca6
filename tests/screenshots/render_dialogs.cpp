// Opens each dialog of the program's resources on the headless display, run
// by its own procedure and filled as a user finds it when it opens, and writes
// its pixels to FOLDER/dialog-NNN.png. Everything is fixed so the pictures are
// the same at every run: Monday 22 April 1996, 09:05:07, 900 KiB free, a
// first-run settings file in a fresh folder, and each row's own preparation.
// Run by CTest into the build tree (every dialog must open with all its
// controls), and by hand into docs/screenshots for review, at the scale
// factor --scale gives (1 without it):
//   render_dialogs docs/screenshots
//   render_dialogs --scale 2 docs/screenshots/2x
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calendar/calendar.h"
#include "dialogs/dialogs.h"
#include "format/expand_format.h"
#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/metrics.h"
#include "platform/profile.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

// A dialog as the program opens it: its procedure (none: the template
// alone), the value DialogBoxParam hands it, and what must be in place first.
struct Rendering {
    int id;
    DLGPROC procedure;
    LPARAM value;
    void (*prepare)();
};

// Yellow on navy: a choice other than the clock's own light grey on blue.
void PrepareColors() {
    app.textColorIndex = 6;
    app.backColorIndex = 13;
}

void PrepareAlarm() {
    app.alarmHour = 7;
    app.alarmMinute = 30;
}

// The name editors select today's month and weekday, taken from the latest
// expansion.
void ExpandOnce() {
    char text[kFormatSize];
    ExpandFormat(app.currentFormat, text);
}

// April 1996 with holidays on the 1st and the 25th; the holidays editor
// opens on the clock's month, which the last expansion left in app.now.
void StoreAprilHolidays() {
    WritePrivateProfileString("Holidays", "4", ".1.25.", "devezar.ini");
    app.now = ReadLocalTime();
}

constexpr Rendering kRenderings[] = {
    {103, SetupDlgProc, 0, nullptr},
    {201, FormatsDlgProc, 0, nullptr},
    {303, VariablesDlgProc, 0, nullptr},
    {106, NamesDlgProc, kMonthCount, ExpandOnce},
    {110, NamesDlgProc, kDayCount, ExpandOnce},
    {500, ColorsDlgProc, 0, PrepareColors},
    {1001, AlarmDlgProc, 0, PrepareAlarm},
    {300, CalendarDlgProc, 0, StoreAprilHolidays},
    {400, HolidaysDlgProc, 0, StoreAprilHolidays},
};

constexpr UINT kShown = WM_USER + 100;
std::string folder;
int written = 0;
const Rendering* current = nullptr;

// Runs the dialog's own procedure and, once the dialog is shown and painted,
// takes its picture and ends it.
BOOL Snapshot(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kShown) {
        char name[32];
        std::snprintf(name, sizeof name, "/dialog-%d.png", current->id);
        if (WriteWindowPng(dialog, (folder + name).c_str())) ++written;
        EndDialog(dialog, 1);
        return TRUE;
    }
    BOOL answer = current->procedure != nullptr ? current->procedure(dialog, message, wParam, lParam)
                                                : message == WM_INITDIALOG;
    if (message == WM_INITDIALOG) PostMessage(dialog, kShown, 0, 0);
    return answer;
}

bool Render(const Rendering& rendering) {
    current = &rendering;
    if (rendering.prepare != nullptr) rendering.prepare();
    int before = written;
    DialogBoxParam(app.hInstance, rendering.id, app.hwndClock, Snapshot, rendering.value);
    return written == before + 1;
}

}  // namespace

int main(int argc, char** argv) {
    double factor = 1;
    bool scaled = argc == 4 && std::string(argv[1]) == "--scale";
    if ((argc != 2 && !scaled) || (scaled && !platform::ParseScaleFactor(argv[2], &factor))) {
        std::fprintf(stderr, "usage: render_dialogs [--scale F] FOLDER\n");
        return 2;
    }
    platform::SetScaleFactor(factor);
    folder = argv[argc - 1];
    char settingsFolder[] = "/tmp/devezar-render-XXXXXX";
    if (mkdtemp(settingsFolder) == nullptr) return 1;
    platform::SetProfileFolder(settingsFolder);
    platform::headless::Install();
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    platform::SetFreeMemoryForTesting(900 * 1024);
    InstallProgramResources();
    LoadSettings();
    LoadNames();
    int failed = 0;
    for (const Rendering& rendering : kRenderings) {
        if (Render(rendering)) continue;
        std::fprintf(stderr, "render_dialogs: dialog %d did not open or could not be written\n", rendering.id);
        ++failed;
    }
    platform::SyncProfiles();
    std::system((std::string("rm -rf ") + settingsFolder).c_str());
    std::printf("%d dialogs written to %s\n", written, folder.c_str());
    return failed == 0 ? 0 : 1;
}
