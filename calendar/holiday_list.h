// A month's stored holiday list as the month grid and the holidays editor
// both read it, and the one way both read a day number out of a text.
#pragma once

// A reader takes at most this many characters of a stored list.
constexpr int kHolidayListLength = 98;
// Room to read a little past that limit (one whole UTF-8 character and the
// NUL), so that a reader sees where a longer value is cut.
constexpr int kHolidayListReadSize = kHolidayListLength + 6;

// Reads the list of `month` (1-12) from section "Holidays". A value longer
// than the readers take keeps only its whole pieces: the text ends after the
// last dot before the cut (or after the dot that closes the piece the cut
// falls behind), so a day cut in two never reads as another day. A missing
// key reads as the empty text.
void ReadHolidayList(int month, char (&list)[kHolidayListReadSize]);

// The text as a decimal number: leading blanks skipped, an optional sign,
// digits up to the first non-digit, no digits giving 0. The value saturates
// at the range of a long, so a long run of digits never wraps into a day.
long ParseDayNumber(const char* text);
