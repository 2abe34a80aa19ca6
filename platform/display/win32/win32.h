// The Windows display: our window system on the Windows desktop. Start-up
// installs it by name ("win32"); from then on every top-level window of ours
// is a native window, input comes from the thread's message queue and the
// loop waits on it.
#pragma once

namespace platform::win32 {

// Makes the Windows desktop the display in use, on the real clock; false
// when its window class cannot be registered.
bool Install();

}  // namespace platform::win32
