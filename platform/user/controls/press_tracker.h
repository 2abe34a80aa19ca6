// The press that push buttons, check boxes and scroll bar parts share: a
// press starts on a part of the control (by the mouse, which takes the
// capture, or by a key), follows whether the pointer is still over that part
// and ends in a click only when released there. Each control names its own
// parts; the tracker keeps one press per window, in an array by window slot.
#pragma once

#include "platform/windows.h"

namespace platform {

enum class PressSource : uint8_t { None, Mouse, Key };

// A control's parts are numbers it chooses; 0 means no part.
using PartAt = int (*)(HWND control, POINT point);

struct Press {
    PressSource source = PressSource::None;
    int part = 0;
    bool inside = false;  // the pointer (or the key) still holds the part down
    POINT point{};        // the pointer's last client position during a mouse press
};

// What a mouse message did to the control's press.
enum class PressStep : uint8_t {
    Nothing,  // no press of this control was concerned
    Began,    // a press started on a part
    Entered,  // the pointer came back over the pressed part
    Left,     // the pointer left the pressed part
    Moved,    // the pointer moved without entering or leaving
    Clicked,  // released over the pressed part
    Ended,    // released elsewhere, or the capture was lost
};

// Forgets any press of the window (on creation and destruction).
void ResetPress(HWND control);
// The control's current press (source None when there is none).
Press CurrentPress(HWND control);
// Whether the control should look pressed: a press is on and inside.
bool IsPressedDown(HWND control);

// Follows WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MOUSEMOVE and WM_LBUTTONUP;
// every other message is Nothing. A press by key ignores the mouse.
PressStep TrackMousePress(HWND control, UINT message, LPARAM lParam, PartAt partAt);
// Looks again at whether the pointer is over the pressed part, for a press
// whose parts moved under a still pointer; Entered, Left or Nothing.
PressStep RecheckPress(HWND control, PartAt partAt);

// A press by key: starts when no press is on; ends in a click when the
// press it ends was a key press.
bool StartKeyPress(HWND control, int part);
bool FinishKeyPress(HWND control);

// Ends any press without a click (focus lost, control disabled); answers
// whether there was one. Releases the capture a mouse press held.
bool CancelPress(HWND control);

}  // namespace platform
