// The expansion runs every second for as long as the clock runs: after the
// first call, which may set up what the system queries keep, it must not
// touch the heap. This program counts every allocation made through
// operator new and malloc's usual entry points.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/follow.h"
#include "format/expand_format.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "state/app_state.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(NoAllocation, ExpandFormatAllocatesNothingAfterTheFirstCall) {
    const char* formats[] = {
        "$M $d, $D $a4, $h2:$n2:$s2",
        "$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%",
        "$MB $MK $MM $DB:C $DK:@ $DM:c $GDI $USR $DB:Q %s %d",
        "$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M",
        "$I2:$n2 $p W$V2 D$j3 $Z $z",
    };
    char out[kFormatSize];
    platform::UseRealTime();
    for (const char* format : formats) ExpandFormat(format, out);
    int before = testing_support::AllocationsSoFar();
    for (int round = 0; round < 200; ++round)
        for (const char* format : formats) ExpandFormat(format, out);
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0);
}

// The status line's second: a look at the settings file, the expansion, the
// escaping and the flushed write.
TEST(NoAllocation, AStatusLineAllocatesNothingAfterTheFirst) {
    testing_support::TempFolder folder;
    folder.Write("devezar.ini", "[KEZ-Time]\nFormat7=1\n[Format7]\n1=$M $d $h2:$n2:$s2\n");
    platform::SetProfileFolder(folder.path().c_str());
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    platform::UseRealTime();
    LoadFollowedSettings(nullptr);
    ASSERT_TRUE(WriteFollowLine(sink, "\"$M\" \\ $D $h2:$n2:$s2 $Kb \x01", true, true));
    int before = testing_support::AllocationsSoFar();
    for (int second = 0; second < 200; ++second) {
        ASSERT_TRUE(WriteFollowLine(sink, nullptr, false, false));
        ASSERT_TRUE(WriteFollowLine(sink, "\"$M\" \\ $D $h2:$n2:$s2 $Kb \x01", true, false));
    }
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0);
    std::fclose(sink);
    platform::DiscardProfiles();
    platform::SetProfileFolder(nullptr);
}

}  // namespace
