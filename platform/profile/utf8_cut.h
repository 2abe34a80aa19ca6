// Where a byte limit may cut a UTF-8 text. Profile reads copy into callers'
// byte buffers, and a cut must never leave half a character at the end.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary. A byte that does not start a valid UTF-8 sequence is a
// character of its own, so broken text is cut anywhere it would be drawn.
size_t Utf8CutLength(std::string_view text, size_t limit);

}  // namespace platform
