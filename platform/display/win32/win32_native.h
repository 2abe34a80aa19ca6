// What the Windows driver's two halves say to each other. win32_driver.cpp
// knows our window system's types and nothing of Windows; the native files
// (win32_windows.cpp, win32_input.cpp, win32_move.cpp, win32_services.cpp)
// include <windows.h> and nothing of ours, since both declare HWND, RECT,
// UINT and the message names, differently. Only plain numbers, text and
// pixel words cross here: a window is named by our handle's value,
// positions are screen pixels, text is UTF-8.
#pragma once

#include <cstdint>

namespace platform::win32::native {

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A top-level window of ours as the native side makes it. `client` is
// where the native client area goes on the screen: the whole window for an
// undecorated one (the clock draws its own caption), the client area of a
// decorated one, around which Windows draws its own frame and caption.
struct WindowDescription {
    int id = 0;
    const char* title = "";
    Box client;
    bool visible = false;
    bool topmost = false;
    bool decorated = false;
    bool accessory = false;                // a tool window: no task-bar button
    int ownerId = 0;                       // 0: none
    unsigned cursor = 0;                   // ours: 1 arrow, 2 I-beam, 3 wait, 4 cross
    const uint32_t* iconPixels = nullptr;  // 0xAARRGGBB rows, or none
    int iconWidth = 0;
    int iconHeight = 0;
};

constexpr int kTextSize = 8;

struct Event {
    enum class Kind : uint8_t { None, MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Moved, Close };
    Kind kind = Kind::None;
    int id = 0;
    int x = 0;  // the pointer, screen coordinates; Moved: the client area's new origin
    int y = 0;
    int button = 0;  // 1 left, 2 middle, 3 right
    int wheelSteps = 0;
    unsigned virtualKey = 0;
    char text[kTextSize] = {};
    bool shift = false;
    bool control = false;
    bool alt = false;
    int64_t ageMilliseconds = 0;  // how long ago the system took the input
};

// What the native side asks back: the pixels of a part of a window's
// client area that Windows wants painted again (client coordinates).
using RepaintRequest = void (*)(int id, const Box& area);

bool Open(RepaintRequest repaint);
int ScreenWidth();
int ScreenHeight();
int ScreenDpi();
// The screen less the task bar and other desktop bars; false if Windows
// does not say.
bool WorkArea(int* left, int* top, int* right, int* bottom);

bool CreateWindowFor(const WindowDescription& description);
void DestroyWindowFor(int id);
void ChangeWindow(const WindowDescription& description);
void RaiseWindow(int id);

// Shows `width` x `height` pixels, rows `stride` words apart starting at
// `pixels`, at (x, y) of the window's client area.
void ShowPixels(int id, const uint32_t* pixels, int stride, int width, int height, int x, int y);

// Runs the messages that are there, until one gives an event; false when
// none did.
bool TakeEvent(Event* event);
// Blocks until a message arrives or `milliseconds` pass (negative: no end).
void AwaitMessages(int64_t milliseconds);

// A press on our caption: the native move loop takes over once the
// pointer goes further than the system's drag distance with the button
// held; a release before that is a click. The move's end is a Moved event.
void BeginMove(int id, int screenX, int screenY);

void Beep(unsigned type);
void SetClipboardText(const char* text);
int GetClipboardText(char* buffer, int size);

}  // namespace platform::win32::native
