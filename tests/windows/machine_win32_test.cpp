// The system services on Windows: free memory, disk space by drive letter,
// local time and the wait on the real clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/program_names.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace {

uint64_t FreeBytes(const DiskFreeSpace& space) {
    return space.freeClusters * space.sectorsPerCluster * space.bytesPerSector;
}

TEST(MachineWin32, FreeMemoryIsAPlausibleFigure) {
    int64_t bytes = GetFreeSpace(0);
    EXPECT_GT(bytes, 1 << 20);
    EXPECT_LT(bytes, int64_t{1} << 50);
}

TEST(MachineWin32, DrivesAreLettersAndLettersCanBeMapped) {
    DiskFreeSpace current{}, c{};
    ASSERT_TRUE(GetDiskFreeSpace(0, &current));
    ASSERT_TRUE(GetDiskFreeSpace(3, &c));
    EXPECT_GT(c.totalClusters, 0u);
    EXPECT_LE(c.freeClusters, c.totalClusters);
    EXPECT_FALSE(GetDiskFreeSpace(27, &c));
    EXPECT_FALSE(GetDiskFreeSpace(3, nullptr));

    // Q: is no drive of a Wine prefix nor of a usual machine until mapped.
    DiskFreeSpace q{};
    EXPECT_FALSE(GetDiskFreeSpace(17, &q));
    // The variable is named by the prefix the program told.
    testing_support::TempFolder folder;
    _putenv_s("SOMECLOCK_DRIVE_Q", folder.path().c_str());
    EXPECT_FALSE(GetDiskFreeSpace(17, &q));
    platform::SetProgramNames({.folder = "someclock", .variablePrefix = "SOMECLOCK_"});
    EXPECT_TRUE(GetDiskFreeSpace(17, &q));
    EXPECT_GT(FreeBytes(q), 0u);
    platform::SetProgramNames({});
    _putenv_s("SOMECLOCK_DRIVE_Q", "");
}

TEST(MachineWin32, LocalTimeRoundTripsThroughTheTimeZone) {
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    TimeFields fields = *ReadLocalTime();
    platform::UseRealTime();
    EXPECT_EQ(fields.yearsSince1900, 96);
    EXPECT_EQ(fields.month, 3);
    EXPECT_EQ(fields.dayOfMonth, 22);
    EXPECT_EQ(fields.hour, 9);
    EXPECT_EQ(fields.minute, 5);
    EXPECT_EQ(fields.second, 7);
    EXPECT_EQ(fields.weekday, 1);  // a Monday
    EXPECT_EQ(fields.dayOfYear, 112);
}

TEST(MachineWin32, TheRealClockIsTheSystemTimeAndWaitsReachTheirDeadline) {
    int64_t now = platform::NowMilliseconds();
    EXPECT_LE(std::llabs(now / 1000 - static_cast<int64_t>(std::time(nullptr))), 2);
    int64_t deadline = now + 30;
    EXPECT_TRUE(platform::WaitUntil(deadline));
    EXPECT_GE(platform::NowMilliseconds(), deadline);
}

}  // namespace
