// Sending without reading. Xlib's XFlush writes what it has buffered and
// then reads the connection for events; a tick that only presents would pay
// a read that finds nothing. This file alone includes Xlib's internal
// header, for the call that does the writing half, and nothing of ours,
// whose names that header would clash with (BOOL, min, max); the function
// is declared in x11_driver.h.
#include <X11/Xlibint.h>

namespace platform::x11 {

// Xlib's buffer is looked at without its lock: the program has one thread,
// and the lock alone would cost more than the rest of an idle wait.
bool SendBufferedRequests(Display* display) {
    if (display->bufptr == display->buffer) return false;
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
    return true;
}

}  // namespace platform::x11
