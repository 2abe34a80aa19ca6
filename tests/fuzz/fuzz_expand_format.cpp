// Any bytes as a format and as month and day names: the expansion must stay
// inside its 100-byte buffer and always end it with a NUL, and give the same
// text from the memo of the format as from a scan.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/expand_format.h"
#include "platform/system.h"
#include "state/app_state.h"

namespace {

// Fixed machine figures, so that the three expansions of an input see the
// same ones: C: and the current drive have free space, every other drive
// fails.
BOOL FixedDisks(uint16_t drive, DiskFreeSpace* space) {
    if (drive != 0 && drive != 3) return FALSE;
    *space = {8, drive == 0 ? 7u : 3000u, 512, 100000};
    return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // The first eight bytes pick the moment and whether free memory can be
    // read, the slots' contents come next.
    int64_t moment = 0;
    std::memcpy(&moment, data, sizeof moment);
    platform::UseVirtualTime((moment % (int64_t{4000} * 365 * 86400)) * 1000);
    platform::SetFreeMemoryForTesting((moment & 1) != 0 ? -1 : int64_t{3} << 32);
    platform::SetDiskQueryForTesting(FixedDisks);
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
    // Again, from the memo of the first expansion's scan, and by a fresh
    // scan: the same text both times.
    char again[kFormatSize + 1];
    char scanned[kFormatSize + 1];
    ExpandFormat(format, again);
    ExpandFormatByScanningForTesting(format, scanned);
    if (std::strcmp(out, again) != 0 || std::strcmp(out, scanned) != 0) std::abort();
    std::free(format);
    return 0;
}
