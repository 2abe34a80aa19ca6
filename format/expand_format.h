// The format engine: turns a format of $-variables into the clock's display
// text. Every expansion reads the local time afresh into `now` of AppState and
// runs the chime and alarm check before it scans the format.
#pragma once

// Expands `format` into `out`, a buffer of kFormatSize bytes: one space, the
// expansion, one space and a NUL. A text that would pass 99 bytes is cut on a
// character boundary there, and then has no trailing space.
void ExpandFormat(const char* format, char* out);

// The same expansion without the chime and alarm check, for outputs that are
// not the clock (a status bar prints the line but is no alarm clock).
void ExpandFormatQuietly(const char* format, char* out);

// The expansion by a scan of the format, never from the memo of the last
// format: what the memo's expansion is held against. No chime or alarm check.
void ExpandFormatByScanningForTesting(const char* format, char* out);
