// The clock window's procedure and its re-sizing; the entry point is in
// app/winmain.h.
#pragma once

#include "platform/windows.h"

LRESULT ClockWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Expands the current format into `text`, measures it and fits the window
// to it (height + ClockTextMargin(), which leaves no client area under the
// caption).
void ResizeToText(HWND window, char* text);

// The clock's window below its text: 2 pixels at factor 1, never thinner
// than one.
int ClockTextMargin();
