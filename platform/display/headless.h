// The headless display: a virtual screen in memory, driven by a scripted
// user. Tests queue what the user does (pointer, buttons, keys, time passing)
// and the program meets it in its message loop exactly as it would meet a
// real user; a script step can also run whenever the program waits, which is
// how a test reaches into a nested modal loop. Everything a user could see
// can be asked: windows, their layer and order, the focus, beeps, pixels.
#pragma once

#include <functional>

#include "platform/display/display_driver.h"

namespace platform::headless {

constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

// Makes the headless driver the display, with an empty script and the given
// screen size, on the virtual clock (or on the real one, where waiting
// sleeps as on a real display).
void Install(int screenWidth = kDefaultScreenWidth, int screenHeight = kDefaultScreenHeight, bool realTime = false);

// The part of the screen the desktop leaves to windows, as a desktop with a
// panel has it; until then (and after the next Install), the whole screen.
void SetWorkArea(const RECT& area);

// The scripted user. Each step happens after the steps queued before it;
// Wait lets time pass between steps (timers fire meanwhile).
void Wait(int64_t milliseconds);
void MoveMouse(int x, int y);
void PressButton(int x, int y, int button = 1);
void ReleaseButton(int x, int y, int button = 1);
void Click(int x, int y, int button = 1);
void DoubleClick(int x, int y, int button = 1);
void Drag(int fromX, int fromY, int toX, int toY);
struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};
void PressKey(UINT virtualKey, Modifiers modifiers = {});
void ReleaseKey(UINT virtualKey, Modifiers modifiers = {});
void TapKey(UINT virtualKey, Modifiers modifiers = {});  // press and release
void TypeText(const char* utf8);                         // one key press per character
void RequestClose(HWND window);                          // the desktop's close button
void GiveFocus(HWND window);                             // the desktop gives a window the keyboard
// The desktop makes a window active of its own accord, the pointer where it
// is (it may have kept a press there for itself).
void ActivateByDesktop(HWND window);
// The desktop puts a window elsewhere: as it shows it (placing), or as a
// move the user made by the desktop's own means.
void MoveByDesktop(HWND window, int x, int y, bool placing);

// Runs whenever the program waits and nothing is queued; it may queue more
// steps or act directly. Without one (or when it queues nothing), a wait
// with no timer pending ends the program's message loops (GetMessage gives
// FALSE), so a test never hangs.
void SetIdleStep(std::function<void()> step);
// Time never passes this point: a wait that would need to ends the loops
// as above. Negative: no limit.
void SetTimeLimit(int64_t millisecondsSinceEpoch);
bool ScriptDone();  // nothing queued

// Questions a test may ask, answered from what the window layer told the
// driver: its windows front to back as they were last described, and what
// it presented.
struct WindowInfo {
    HWND window{};
    const char* title = "";
    RECT rect{};
    bool visible = false;
    bool topmost = false;
    bool decorated = false;
};
int WindowCount();                // the program's top-level windows
WindowInfo WindowAt(int zIndex);  // 0 is the front
HWND FindWindowByTitle(const char* title);
// 0xAARRGGBB of the screen as presented: the windows' surfaces in z-order
// where the program presented them or a change of the windows exposed them;
// 0 where no window is.
uint32_t ScreenPixel(int x, int y);
int PresentCount();  // how many times the program presented a surface
bool WriteScreenPng(const char* path);

}  // namespace platform::headless
