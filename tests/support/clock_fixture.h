// A fixture for tests of the format engine and the clock's state: fresh
// AppState, virtual time, fixed machine figures, an empty beep log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "format/expand_format.h"
#include "platform/system.h"
#include "state/app_state.h"

namespace testing_support {

// Drive 3 (C:) has 3000 clusters of 8 sectors of 512 bytes free, drive 0 (the
// current drive) 7 bytes, drive 4 (D:) five tebibytes; every other drive fails.
inline BOOL FakeDisks(uint16_t drive, DiskFreeSpace* space) {
    switch (drive) {
        case 0: *space = {1, 7, 1, 10}; return TRUE;
        case 3: *space = {8, 3000, 512, 100000}; return TRUE;
        case 4: *space = {8, 5ull * 1024 * 1024 * 1024 * 1024 / 4096, 512, 1ull << 34}; return TRUE;
        default: return FALSE;
    }
}

inline UINT FreeUser() { return 65; }
inline UINT FreeGdi() { return 80; }

class ClockFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        platform::ClearBeeps();
        platform::SetMessageBoxHandler(nullptr);
        // Monday 22 April 1996, 09:05:07.
        platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
        platform::SetFreeMemoryForTesting(900 * 1024);
        platform::SetDiskQueryForTesting(FakeDisks);
        platform::SetResourceReporters(FreeUser, FreeGdi);
        platform::SetReportedVersionForTesting(0);
    }

    void TearDown() override {
        platform::SetMessageBoxHandler(nullptr);
        platform::SetFreeMemoryForTesting(platform::kRealFigure);
        platform::SetFreeMemoryQueryForTesting(nullptr);
        platform::SetDiskQueryForTesting(nullptr);
        platform::SetResourceReporters(nullptr, nullptr);
        platform::SetReportedVersionForTesting(0);
        platform::UseRealTime();
    }

    static std::string Expand(const char* format) {
        char out[kFormatSize];
        ExpandFormat(format, out);
        return out;
    }
};

}  // namespace testing_support
