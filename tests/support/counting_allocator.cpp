#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
int allocations = 0;
}

namespace testing_support {

int AllocationsSoFar() { return allocations; }

}  // namespace testing_support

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

// C code (the time zone, fontconfig, FreeType) allocates through malloc.
#ifdef _WIN32
// The C library's malloc is a DLL's, and its import cannot be taken over in
// a static link: on Windows only C++'s allocations are counted.
#else
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
#endif

// Every program that counts with this file checks that its counter counts:
// a replacement the link did not take would make every "allocates nothing"
// of that program pass unseen.
TEST(NoAllocation, TheCounterSeesAllocations) {
    int before = testing_support::AllocationsSoFar();
    int* volatile number = new int(7);  // volatile: the pair must not be optimised away
    delete number;
    // operator new's own count, and its malloc's where malloc is counted too.
    EXPECT_GE(testing_support::AllocationsSoFar() - before, 1);
#ifndef _WIN32
    before = testing_support::AllocationsSoFar();
    void* volatile block = std::malloc(16);
    std::free(block);
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 1) << "malloc, as C code allocates";
#endif
}
