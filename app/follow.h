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

// The opening of the bar protocol (json): a header line that asks for the
// bar's click events and the "[" that starts its endless array; nothing for
// plain lines. False when `out` fails.
bool WriteFollowOpening(std::FILE* out, bool json);

// One second's line: takes in a change of the settings file first, expands
// `format` (null: the selected one) and writes it flushed, as plain text or
// as one array of the bar protocol (after the first with the comma that
// separates the arrays): one block with the clock's text and background
// colours and no markup. False when `out` fails.
bool WriteFollowLine(std::FILE* out, const char* format, bool json, bool first);

// A click event of the bar protocol, as far as the status line reads it:
// the button (1 left, 2 middle, 3 right, 4 and 5 the wheel), the pointer's
// place on the screen, and where in the block it was and the block's
// height (0 when the bar does not say), which tell where the bar lies.
struct BarClick {
    int button = 0;
    int x = 0;
    int y = 0;
    int relativeY = 0;
    int height = 0;
};

// One line of the bar's click events (the array's "[" and the commas
// between its objects may stand before the object). False for anything
// that is not an object with a button, and for a click on another
// program's block (a name other than "devezar").
bool ParseBarClick(const char* line, size_t length, BarClick* click);

// Prints a line at once and then one at the start of every second until
// SIGINT or SIGTERM, or until the reader closes standard output; both end it
// with 0, as does the setup dialog's Exit. Another failure to write ends it
// with 1. SIGUSR1 prints a line at once; SIGHUP reads the settings file
// again, and the lines go on. With `json` it reads the bar's clicks from
// standard input: a left click opens the calendar, a right click the setup
// dialog, each near the pointer on the display that `openDisplay` opens at
// the first click (it answers false where none can be opened: then clicks
// do nothing).
int RunFollow(const char* format, bool json, bool (*openDisplay)());
