// The expansion runs every second for as long as the clock runs: after the
// first call, which may set up what the system queries keep, it must not
// touch the heap. This program counts every allocation made through
// operator new and malloc's usual entry points.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_state.h"
#include "format/expand_format.h"
#include "platform/system.h"
#include "tests/support/counting_allocator.h"


namespace {

TEST(NoAllocation, ExpandFormatAllocatesNothingAfterTheFirstCall) {
    const char* formats[] = {
        "$M $d, $D $a4, $h2:$n2:$s2",
        "$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%",
        "$MB $MK $MM $DB:C $DK:@ $DM:c $GDI $USR $DB:Q %s %d",
        "$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M",
    };
    char out[kFormatSize];
    platform::UseRealTime();
    for (const char* format : formats) ExpandFormat(format, out);
    int before = testing_support::AllocationsSoFar();
    for (int round = 0; round < 200; ++round)
        for (const char* format : formats) ExpandFormat(format, out);
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0);
}

TEST(NoAllocation, TheCounterSeesAllocations) {
    int before = testing_support::AllocationsSoFar();
    void* volatile block = std::malloc(16);  // volatile: the pair must not be optimised away
    std::free(block);
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 1);
}

}  // namespace
