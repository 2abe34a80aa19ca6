// The clock window's procedure and its re-sizing, and the program's entry
// into the window system.
#pragma once

#include "platform/windows.h"

LRESULT ClockWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Expands the current format into `text`, measures it and fits the window
// to it (height + 2, which leaves no client area under the caption).
void ResizeToText(HWND window, char* text);

// Loads the settings, registers the class, loads the names, creates and
// shows the clock window and runs the message loop until it is destroyed.
// The command line and the show command are not used.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);

// Hands the clock a new background brush (the colours dialog's OK). The old
// one is deleted at once unless the window class still names it; that one
// goes when WinMain ends, after the class.
void ReplaceBackBrush(HBRUSH brush);
