// The expansion runs every second for as long as the clock runs: after the
// first call, which may set up what the system queries keep, it must not
// touch the heap. This program counts every allocation made through
// operator new and malloc's usual entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "app/app_state.h"
#include "format/expand_format.h"
#include "platform/system.h"

namespace {
int allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}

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
    int before = allocations;
    for (int round = 0; round < 200; ++round)
        for (const char* format : formats) ExpandFormat(format, out);
    EXPECT_EQ(allocations - before, 0);
}

TEST(NoAllocation, TheCounterSeesAllocations) {
    int before = allocations;
    void* block = std::malloc(16);
    std::free(block);
    EXPECT_EQ(allocations - before, 1);
}

}  // namespace
