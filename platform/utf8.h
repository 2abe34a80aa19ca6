// Small UTF-8 helpers for fixed text buffers: limits stay byte limits, but
// a cut never splits a character, and widths count characters. A byte that
// does not begin a valid sequence counts as one character of its own.
#pragma once

#include <cstddef>

// Length in bytes of the character that starts at text[0], within `available`
// bytes (at least 1 when available > 0).
size_t Utf8CharacterBytes(const char* text, size_t available);

// Bytes of the first `characters` characters of text[0..length).
size_t Utf8PrefixBytes(const char* text, size_t length, size_t characters);

// The longest prefix of text[0..length) of at most `limit` bytes that ends on
// a character boundary.
size_t Utf8CutBytes(const char* text, size_t length, size_t limit);
