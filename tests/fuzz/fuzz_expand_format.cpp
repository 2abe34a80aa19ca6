// Any bytes as a format and as month and day names: the expansion must stay
// inside its 100-byte buffer and always end it with a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "format/expand_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // The first eight bytes pick the moment, the slots' contents come next.
    int64_t moment = 0;
    std::memcpy(&moment, data, sizeof moment);
    platform::UseVirtualTime((moment % (int64_t{4000} * 365 * 86400)) * 1000);
    data += 8;
    size -= 8;
    size_t nameBytes = size / 3;
    for (int slot = 0; slot < kMonthCount; ++slot) {
        size_t take = nameBytes < kNameSize ? nameBytes : kNameSize;
        std::memset(app.monthNames[slot], 0, kNameSize);
        std::memcpy(app.monthNames[slot], data, take);  // may fill the slot without a NUL
    }
    for (int slot = 0; slot < kDayCount; ++slot) {
        size_t take = nameBytes < kNameSize - 1 ? nameBytes : kNameSize - 1;
        std::memset(app.dayNames[slot], 0, kNameSize);
        std::memcpy(app.dayNames[slot], data, take);
    }
    data += nameBytes;
    size -= nameBytes;

    char* format = static_cast<char*>(std::malloc(size + 1));
    std::memcpy(format, data, size);
    format[size] = '\0';
    char out[kFormatSize + 1];
    out[kFormatSize] = 0x5A;
    ExpandFormat(format, out);
    if (out[kFormatSize] != 0x5A || std::memchr(out, '\0', kFormatSize) == nullptr) std::abort();
    std::free(format);
    return 0;
}
