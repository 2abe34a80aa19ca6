// Far pointers: 64-bit addresses squeezed into a 32-bit LPARAM. Each pointer
// gets a selector from a ring of descriptors; the selector's generation
// tells a recycled descriptor from the one a message was made with.
#include "platform/windows.h"

namespace {

constexpr int kDescriptorBits = 10;
constexpr int kDescriptors = 1 << kDescriptorBits;
constexpr uint16_t kIndexMask = kDescriptors - 1;

struct Descriptor {
    const void* base = nullptr;
    uint16_t selector = 0;
};

Descriptor descriptors[kDescriptors];
int nextDescriptor = 0;
uint16_t generation = 1;

}  // namespace

LPARAM MakeFarPointer(const void* pointer) {
    if (pointer == nullptr) return 0;
    int index = nextDescriptor;
    nextDescriptor = (nextDescriptor + 1) % kDescriptors;
    if (nextDescriptor == 0) generation = static_cast<uint16_t>(generation % 63 + 1);
    // Index 0 with generation 0 would be selector 0, the null pointer.
    uint16_t selector = static_cast<uint16_t>((generation << kDescriptorBits) | index);
    descriptors[index] = Descriptor{pointer, selector};
    return MAKELPARAM(0, selector);
}

void* ResolveFarPointer(LPARAM farPointer) {
    uint16_t selector = HIWORD(static_cast<DWORD>(farPointer));
    if (selector == 0) return nullptr;
    const Descriptor& descriptor = descriptors[selector & kIndexMask];
    if (descriptor.selector != selector) return nullptr;
    return const_cast<char*>(static_cast<const char*>(descriptor.base)) + LOWORD(static_cast<DWORD>(farPointer));
}
