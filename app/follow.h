// The clock as a status line: for bars that show what a program prints, a
// line a second on standard output instead of a window. It reads the
// settings file for the names and the selected format and never writes it;
// there is no display, no font, no chime and no alarm.
#pragma once

#include <cstdio>

// Reads the month and day names, and the selected format unless `format` is
// given, from the settings file, writing nothing. Names or a format that the
// file no longer holds read as a fresh start would read them.
void LoadFollowedSettings(const char* format);

// The opening of the bar protocol (json): a header line and the "[" that
// starts its endless array; nothing for plain lines. False when `out` fails.
bool WriteFollowOpening(std::FILE* out, bool json);

// One second's line: takes in a change of the settings file first, expands
// `format` (null: the selected one) and writes it flushed, as plain text or
// as one array of the bar protocol (after the first with the comma that
// separates the arrays). False when `out` fails.
bool WriteFollowLine(std::FILE* out, const char* format, bool json, bool first);

// Prints a line at once and then one at the start of every second until
// SIGINT or SIGTERM, or until the reader closes standard output; both end it
// with 0. Another failure to write ends it with 1. SIGUSR1 prints a line at
// once; SIGHUP reads the settings file again, and the lines go on.
int RunFollow(const char* format, bool json);
