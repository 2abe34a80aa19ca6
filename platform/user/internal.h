// What the files of the window layer share among themselves and with the
// dialog manager and the controls; nothing outside platform/user uses it.
#pragma once

#include "platform/display/display_driver.h"
#include "platform/user/window_table.h"

namespace platform {

// Focus, activation and capture.
struct InputState {
    HWND focus{};
    HWND active{};
    HWND capture{};
    HWND moving{};  // a window in our own caption move loop
    POINT moveStart{};
    RECT moveStartRect{};
    // The modifier keys as of the latest input event.
    bool shift = false;
    bool control = false;
    bool alt = false;
};
InputState& Input();

// Tells the driver what changed about a top-level window.
NativeWindow DescribeForDriver(const Window& window);
void NotifyDriver(HWND window);

// Painting bookkeeping.
void InvalidateWhole(HWND window);  // frame and client, children too
void NeedFrame(Window& window);     // its frame waits for WM_NCPAINT
// Sends the WM_NCPAINTs that are due, in tree order, and finds the first
// window whose client area waits for WM_PAINT.
bool FindPendingPaint(HWND* window);
void PresentDirtySurfaces();
void ValidateAll(HWND window);

// Input: turns one driver event into the message it means, sending what has
// to be sent at once (hit tests, activation). False when it means nothing.
bool TranslateInputEvent(const InputEvent& event, MSG* message);
void ForgetWindowInput(HWND window);  // focus, capture, active when it goes
// The child (or grandchild) of a top-level window under a screen point; the
// window itself where no child is. Earlier children lie above later ones.
HWND DeepestChildAt(HWND topLevel, POINT screenPoint);

// Timers.
bool TakeDueTimer(MSG* message);
int64_t NextTimerDeadline();  // -1: no timer
void KillWindowTimers(HWND window);

// The caption move that DefWindowProc starts on a press on the caption.
void RunCaptionMove(HWND window, POINT screenPoint);
void EndCaptionMove(HWND window, int screenX, int screenY, bool moved, bool byDesktop = false);

// Non-client drawing and hit testing for DefWindowProc.
void PaintFrame(HWND window);
// The least client width at which a window manager's caption shows the
// window's title whole beside its icon and its three buttons, which some
// draw whatever the window asks (openbox), with buttons larger than ours
// (kwin's Breeze).
int CaptionFitWidth(HWND window);
LRESULT HitTest(HWND window, POINT screenPoint);
int SystemFontHeight();

// Makes MessageBox show a real box on the display (start-up does it once a
// display is installed).
void UseWindowedMessageBox();

// The key event behind the WM_KEYDOWN that GetMessage handed out last, for
// TranslateMessage.
void RememberKeyText(const MSG& message, const char* text);
bool RecalledKeyText(const MSG& message, char* text);

}  // namespace platform
