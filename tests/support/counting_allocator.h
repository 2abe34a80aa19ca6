// For the programs that prove a path allocates nothing: linking
// counting_allocator.cpp replaces operator new and malloc with versions that
// count every allocation the program makes.
#pragma once

namespace testing_support {

int AllocationsSoFar();

}  // namespace testing_support
