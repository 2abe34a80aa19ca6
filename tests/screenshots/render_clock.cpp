// Runs the clock on the headless display at a fixed moment (Monday 22 April
// 1996, 09:05:07, 900 KiB free) with a fresh settings folder and writes its
// window to FILE as PNG: the picture of the clock in the README.
// Usage: render_clock FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/winmain.h"
#include "platform/display/headless.h"
#include "platform/profile.h"
#include "resources/resources.h"
#include "state/app_state.h"

namespace {

const char* output = nullptr;
bool written = false;

void Snapshot() {
    written = WriteWindowPng(app.hwndClock, output) != FALSE;
    DestroyWindow(app.hwndClock);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_clock FILE\n");
        return 2;
    }
    output = argv[1];
    char folder[] = "/tmp/devezar-render-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    platform::SetProfileFolder(folder);
    platform::headless::Install();
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    platform::SetFreeMemoryForTesting(900 * 1024);
    InstallProgramResources();
    platform::headless::SetIdleStep(Snapshot);
    WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOWNORMAL);
    platform::SyncProfiles();
    std::system((std::string("rm -rf ") + folder).c_str());
    if (!written) std::fprintf(stderr, "render_clock: could not write %s\n", output);
    return written ? 0 : 1;
}
