// What the window system asks of a desktop: all of it. The window layer
// keeps windows, surfaces and messages; a driver shows the top-level windows'
// surfaces, reports the user's input and waits. The headless driver does this
// in memory for tests; the X11 driver on an X server. A driver knows the
// windows only from what this interface tells it: it is built without the
// window layer's headers.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/gdi/surface.h"
#include "platform/types.h"

namespace platform {

constexpr int kEventTextSize = 8;  // one UTF-8 character and its NUL

struct InputEvent {
    enum class Kind : uint8_t {
        None,
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        KeyDown,
        KeyUp,
        WindowMoved,   // the desktop moved a window (a drag it carried out)
        CloseRequest,  // the desktop's close button of a window
        FocusGiven,    // the desktop gave a window the keyboard
        Activated,     // the desktop made a window active of its own accord, the pointer at x, y
        InputReady,    // the watched input can be read (WatchInput)
    };
    Kind kind = Kind::None;
    int x = 0;  // screen coordinates of the pointer
    int y = 0;
    int button = 0;      // 1 left, 2 middle, 3 right
    int wheelSteps = 0;  // positive: away from the user
    UINT virtualKey = 0;
    char text[kEventTextSize] = {};  // the character a key types, if any
    bool shift = false;
    bool control = false;
    bool alt = false;
    HWND window{};           // WindowMoved, CloseRequest, FocusGiven and Activated: which window
    bool byDesktop = false;  // WindowMoved: placed by the desktop as it showed the window, not moved by the user
    int64_t atMilliseconds = 0;
};

// What a driver knows of each top-level window of ours.
struct NativeWindow {
    HWND window{};
    const char* title = "";
    RECT rect{};     // screen coordinates
    RECT client{};   // the client area, window coordinates
    int zIndex = 0;  // place among the top-level windows, 0 the front
    bool visible = false;
    bool topmost = false;
    bool decorated = false;  // the desktop draws a frame and caption (dialogs)
    bool modal = false;
    bool enabled = true;     // takes input; a disabled one declines the keyboard
    bool accessory = false;  // no task-bar or pager entry, on every workspace (a tool window)
    HWND owner{};
    HICON icon{};
    UINT cursor = 0;
    Surface* surface = nullptr;
};

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // The resolution the desktop asks applications to draw at (0: it names
    // none), for the scale factor when neither option nor environment sets it.
    virtual double ScreenDpi() const { return 0; }
    // The part of the screen the desktop leaves to windows (not its panels
    // and task bars), for windows that place themselves near an edge; the
    // whole screen where the desktop names none.
    virtual RECT WorkArea() {
        return RECT{0, 0, static_cast<int16_t>(ScreenWidth()), static_cast<int16_t>(ScreenHeight())};
    }

    virtual void WindowCreated(const NativeWindow& window) = 0;
    virtual void WindowDestroyed(HWND window) = 0;
    virtual void WindowChanged(const NativeWindow& window) = 0;  // shown, moved, title, layer
    virtual void WindowRaised(HWND window) = 0;                  // to the front of its layer
    // Shows the surface's dirty part on screen. Only the window, its rect,
    // visible and its surface are filled in: the rest is as the latest
    // WindowCreated or WindowChanged told.
    virtual void Present(const NativeWindow& window) = 0;

    // Waits for the next input event until the deadline (milliseconds of the
    // time source; -1: no deadline). Never: nothing will ever come (a
    // headless run whose script is done), which ends every message loop.
    enum class WaitResult { Event, Deadline, Never };
    virtual WaitResult WaitForEvent(int64_t deadline, InputEvent* event) = 0;

    // A press on a caption: true when the desktop carries out the move itself
    // and reports it as a WindowMoved event; false leaves it to our own loop.
    virtual bool BeginNativeMove(HWND window, int screenX, int screenY) = 0;

    virtual void Beep(UINT type) = 0;

    // A file descriptor whose input ends a wait as an InputReady event, as
    // long as it can be read (-1: none). Drivers that cannot watch one
    // ignore it.
    virtual void WatchInput(int /*descriptor*/) {}

    // The desktop's clipboard, as UTF-8 text. Reading copies at most size - 1
    // bytes and a NUL and returns the bytes copied (0: nothing there).
    virtual void SetClipboardText(const char* text) = 0;
    virtual int GetClipboardText(char* buffer, int size) = 0;
};

// The driver in use; the headless one until another is installed. The
// window layer keeps these: installing a driver also routes beeps to it and
// hands the window layer's services (resource figures, the windowed message
// box) to the system layer.
DisplayDriver& Display();
void InstallDisplay(DisplayDriver* driver);

}  // namespace platform
