// Windows has neither SIGUSR1 nor SIGHUP: no wake signal ever comes. A file
// of its own, as the signal's type comes from our system.h, which cannot be
// included beside <windows.h> in machine_win32.cpp.
#include "platform/system.h"

namespace platform {

void CatchWakeSignals() {}
WakeSignal TakeWakeSignal() { return WakeSignal::None; }
bool WakeSignalWaiting() { return false; }

}  // namespace platform
