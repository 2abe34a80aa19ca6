// Where the clock's own tests run the program: a fresh AppState and settings
// folder, the headless display, an empty beep log, 900 KB of free memory,
// the program's templates, and Monday 22 April 1996 at the time a test sets.
#pragma once

#include "platform/display/headless.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "resources/resources.h"
#include "state/app_state.h"
#include "tests/support/temp_folder.h"

namespace clock_scene {

// The virtual local time, with the headless script's end two days later.
inline void SetTime(int hour, int minute, int second, int day = 22) {
    platform::SetVirtualLocalTime(1996, 4, day, hour, minute, second);
    platform::headless::SetTimeLimit(platform::NowMilliseconds() + 48LL * 3600 * 1000);
}

inline void Open(const testing_support::TempFolder& folder) {
    ResetAppState();
    platform::DiscardProfiles();
    platform::SetProfileFolder(folder.path().c_str());
    platform::headless::Install();
    platform::ClearBeeps();
    platform::SetFreeMemoryForTesting(900 * 1024);
    SetTime(9, 5, 7);
    InstallProgramResources();
}

inline void Close() {
    platform::headless::SetIdleStep(nullptr);
    platform::DiscardProfiles();
    platform::SetFreeMemoryForTesting(platform::kRealFigure);
}

}  // namespace clock_scene
