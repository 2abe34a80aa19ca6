// The display the window system runs on, as start-up chooses it: by name,
// before the first window, and what it tells of its screen.
#pragma once

namespace platform {

// Start-up's choice of display by name ("headless"); false for a name that
// names no driver of this build. A driver whose display cannot be opened
// ends the program with exit code 1, unless `failedIsFalse`: then it answers
// false as well (having said which display it tried).
bool SelectDisplayDriver(const char* name, bool failedIsFalse = false);
// The driver a build starts on: win32 on Windows, x11 where Xlib is, else
// headless.
const char* DefaultDisplayDriver();
// The driver a start without --display-driver takes: "wayland" under a
// compositor that offers layer-shell, else DefaultDisplayDriver().
const char* PreferredDisplayDriver();

// The drivers of this build, the default (index 0) first, each with a few
// words on what it shows on, for a program's help.
struct DisplayDriverInfo {
    const char* name;
    const char* description;
};
int DisplayDriverCount();
const DisplayDriverInfo& DisplayDriverAt(int index);

// The resolution of the screen in dots per inch, as the display in use tells
// it; 0 when it tells none.
double ScreenDpi();

}  // namespace platform
