// Opens each dialog of the program's resources on the headless display, as
// its procedure would find it before filling it in, and writes its pixels to
// FOLDER/dialog-NNN.png. Run by CTest into the build tree (every template
// must open with all its controls), and by hand into docs/screenshots for
// review: render_dialogs docs/screenshots
#include <cstdio>
#include <string>

#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "resources/resources.h"

namespace {

constexpr UINT kShown = WM_USER + 100;
std::string folder;
int written = 0;
int current = 0;  // the number of the dialog being rendered

BOOL Snapshot(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        PostMessage(dialog, kShown, 0, 0);  // arrives once the dialog is shown and painted
        return TRUE;
    }
    if (message != kShown) return FALSE;
    char name[32];
    std::snprintf(name, sizeof name, "/dialog-%d.png", current);
    if (WriteWindowPng(dialog, (folder + name).c_str())) ++written;
    EndDialog(dialog, 1);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_dialogs FOLDER\n");
        return 2;
    }
    folder = argv[1];
    platform::headless::Install();
    InstallProgramResources();
    const platform::ResourceTable& table = ProgramResources();
    int failed = 0;
    for (int i = 0; i < table.dialogCount; ++i) {
        int id = table.dialogs[i].id;
        int before = written;
        current = id;
        int result = DialogBox(HINSTANCE{}, id, HWND{}, Snapshot);
        if (result != 1 || written != before + 1) {
            std::fprintf(stderr, "render_dialogs: dialog %d did not open or could not be written\n", id);
            ++failed;
        }
    }
    std::printf("%d dialogs written to %s\n", written, folder.c_str());
    return failed == 0 ? 0 : 1;
}
