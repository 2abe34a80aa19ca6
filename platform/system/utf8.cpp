/*
 * Measures UTF-8 text in whole characters, so that a cut does not split a valid sequence.
 * Utf8CharacterBytes gives the length of the character at the start of the text, and the other two
 * functions step through the text with it, one up to a number of characters, the other up to a
 * number of bytes. A byte that begins no complete valid sequence counts as a character of its own,
 * so each step over remaining text moves forward.
 */
#include "platform/utf8.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// C0, C1 and F5 to FF begin no valid sequence and get 1, as ASCII and stray continuation bytes do.
size_t SequenceLengthOfLead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// The second byte of a sequence is narrower after some leads: that is what
// rules out overlong forms, surrogates and code points past U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0: return second >= 0xA0 && second <= 0xBF;
        case 0xED: return second >= 0x80 && second <= 0x9F;
        case 0xF0: return second >= 0x90 && second <= 0xBF;
        case 0xF4: return second >= 0x80 && second <= 0x8F;
        default: return IsContinuation(second);
    }
}

}  // namespace

size_t Utf8CharacterBytes(const char* text, size_t available) {
    if (available == 0) return 0;
    unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t expected = SequenceLengthOfLead(lead);
    if (expected == 1) return 1;
    // The length is tested first, since text[1] may lie past the end.
    if (expected > available || !SecondByteFits(lead, static_cast<unsigned char>(text[1]))) return 1;
    for (size_t i = 2; i < expected; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 1;
    return expected;
}

size_t Utf8PrefixBytes(const char* text, size_t length, size_t characters) {
    size_t bytes = 0;
    for (size_t counted = 0; counted < characters && bytes < length; ++counted)
        bytes += Utf8CharacterBytes(text + bytes, length - bytes);
    return bytes;
}

size_t Utf8CutBytes(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t bytes = 0;
    while (bytes < limit) {
        size_t next = Utf8CharacterBytes(text + bytes, length - bytes);
        // With a limit of 4, a three-byte character after two ASCII bytes would end at 5, so the
        // cut falls at 2.
        if (bytes + next > limit) break;
        bytes += next;
    }
    return bytes;
}
