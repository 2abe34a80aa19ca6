// The X11 display: our window system on an X server through Xlib. Start-up
// installs it by name ("x11"); from then on every top-level window of ours
// is an X window, input comes from the server and the loop waits on the
// connection. The display opened is $DISPLAY's.
#pragma once

namespace platform::x11 {

// Opens the display and makes it the one in use, on the real clock. When
// no display can be opened it says so in one line on standard error and
// returns false.
bool Install();

}  // namespace platform::x11
