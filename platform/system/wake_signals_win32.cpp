// Windows has no signals that ask a running program to wake: the wake
// signals are never caught there and never waiting. A file of its own, as
// the WakeSignal type is ours (platform/system.h) and machine_win32.cpp
// speaks <windows.h>.
#include "platform/system.h"

namespace platform {

void CatchWakeSignals() {}
WakeSignal TakeWakeSignal() { return WakeSignal::None; }
bool WakeSignalWaiting() { return false; }

}  // namespace platform
