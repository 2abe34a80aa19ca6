// What the native files of the Windows driver share, and the one header of
// ours that includes <windows.h>; only win32_windows.cpp, win32_input.cpp,
// win32_move.cpp and win32_services.cpp include it. Every Windows type here is Windows'
// own (::HWND, ::RECT): none of our window system's headers is in sight.
#pragma once

// Windows' wide-character names throughout: our text is UTF-8, theirs UTF-16.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/display/win32/win32_native.h"

namespace platform::win32::native {

constexpr int kMaxWindows = 16;
constexpr int kQueuedEvents = 32;
constexpr int kTitleBytes = 128;

struct Window {
    bool used = false;
    int id = 0;
    ::HWND handle = nullptr;  // null once Windows destroyed it (with its owner)
    Box client;               // where we last put the client area
    bool decorated = false;
    bool topmost = false;
    bool visible = false;
    unsigned cursor = 0;
    HICON icon = nullptr;
    char title[kTitleBytes] = {};
};

struct State {
    RepaintRequest repaint = nullptr;
    HINSTANCE instance = nullptr;
    ::HWND helper = nullptr;  // owns the clipboard
    Window windows[kMaxWindows];
    Event queued[kQueuedEvents];
    int queuedHead = 0;
    int queuedCount = 0;
    int applying = 0;     // inside a change of our own: positions it causes are not news
    bool sizing = false;  // inside Windows' move loop
    int pendingMove = 0;  // a press on our caption, until the pointer goes far enough
    POINT pendingFrom{};
    void* mainFiber = nullptr;
    void* moveFiber = nullptr;  // where Windows' move loop runs
    int moving = 0;             // the window it moves
    POINT moveFrom{};
    int wheelRest = 0;          // wheel movement short of a whole step
    wchar_t highSurrogate = 0;  // the first half of a character that came alone
};

State& Native();
Window* WindowOf(int id);
Window* WindowOf(::HWND handle);
void Queue(const Event& event);

// win32_input.cpp: what the window procedure hands on about input.
bool HandleInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
void FillModifiers(Event* event);
int64_t AgeOfMessage();

// win32_windows.cpp: the window procedure; where the client area is, and
// a Moved event when that is not where we last put it.
LRESULT CALLBACK WindowProcedure(::HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
POINT ClientOrigin(const Window& window);
void ReportPosition(Window& window);

// win32_move.cpp: Windows' move loop, on a fiber of its own, so that the
// window layer's loop (its timers, the clock's tick) goes on while it runs.
constexpr UINT_PTR kWakeTimer = 0x4D56;
void RunMoveLoop(Window& window, POINT now);
bool MoveLoopRunning();
void AwaitDuringMove(int64_t milliseconds);
void Wake(Window& window);  // the wake timer fell due

// win32_services.cpp: an icon of Windows' from our pixels.
HICON MakeIcon(const uint32_t* pixels, int width, int height);

}  // namespace platform::win32::native
