// Windows has neither SIGUSR1 nor SIGHUP: no wake signal ever comes. Apart
// from machine_win32.cpp, as WakeSignal is of our system.h, which no file
// that includes <windows.h> may include.
#include "platform/system.h"

namespace platform {

void CatchWakeSignals() {}
WakeSignal TakeWakeSignal() { return WakeSignal::None; }
bool WakeSignalWaiting() { return false; }

}  // namespace platform
