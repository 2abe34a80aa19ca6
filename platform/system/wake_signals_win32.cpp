// Windows has no signal that asks a program for a fresh report or a
// reload: nothing is caught and nothing ever waits.
#include "platform/system.h"

namespace platform {

void CatchWakeSignals() {}
WakeSignal TakeWakeSignal() { return WakeSignal::None; }
bool WakeSignalWaiting() { return false; }

}  // namespace platform
