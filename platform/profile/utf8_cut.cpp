// Character boundaries of UTF-8 text, for the cuts of profile reads.
#include "platform/profile/utf8_cut.h"

namespace platform {
namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The length of the valid sequence at the start of `text`, or 1 when the
// bytes there are not one (a lone byte then stands for itself).
size_t SequenceLength(std::string_view text) {
    auto at = [&](size_t index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0;
    };
    unsigned char lead = at(0);
    size_t length = 1;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;  // no overlong forms
        if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (!InRange(at(1), secondLow, secondHigh)) return 1;
    for (size_t index = 2; index < length; ++index) {
        if (!InRange(at(index), 0x80, 0xBF)) return 1;
    }
    return length;
}

}  // namespace

size_t Utf8CutLength(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t boundary = 0;
    while (true) {
        size_t next = boundary + SequenceLength(text.substr(boundary));
        if (next > limit) return boundary;
        boundary = next;
    }
}

}  // namespace platform
