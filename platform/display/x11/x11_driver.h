// What the files of the X11 driver share. Only this folder includes X
// headers: the window layer sees the DisplayDriver interface and nothing
// else. One driver, one connection, one X window per top-level window of
// ours; an unmapped helper window holds the clipboard.
//
// Geometry: an undecorated window (the clock) shows its whole surface and
// draws its own caption; a decorated one (a dialog) shows only its client
// area and lets the window manager draw the frame. `shown` is that part of
// the surface, so an X window's root position is the window layer's rect
// origin plus shown's origin, both ways.
#pragma once

#include <cstdint>
#include <string>

// Ours before Xlib's, whose macros (None, Expose, ...) would clash.
#include "platform/display/display_driver.h"
#include "platform/windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace platform::x11 {

constexpr int kMaxNativeWindows = 16;  // the clock, its nested dialogs and message boxes
constexpr int kPendingEvents = 32;

// The code of the latest X error since the last call (0: none); errors do
// not end the program.
int TakeErrorCode();

// Hands the requests Xlib has buffered to the connection and writes them,
// without reading anything from it (XFlush reads too).
void SendBufferedRequests(::Display* display);

// Every atom the driver uses, interned in one round trip at start.
struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmTakeFocus, wmState;
    Atom netSupported, netWmName, netWmIconName, netWmState, netWmStateAbove, netWmStateModal;
    Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog;
    Atom netWmIcon, netWmPid, netWmMoveResize, motifWmHints;
    Atom utf8String, clipboard, targets, text, incr, transferProperty;
    Atom bellDefault, bellHand, bellQuestion, bellExclamation, bellInformation;
};

// A shared-memory image for a window's large presents.
struct SharedImage {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool busy = false;  // the server may still be reading it
};

struct NativeState {
    bool used = false;
    HWND handle{};
    ::Window xid = 0;
    ::Window parent = 0;  // the window manager's frame, or the root
    XIC inputContext = nullptr;
    Surface* surface = nullptr;
    RECT rect{};   // the window layer's rectangle, whole window, screen coordinates
    RECT shown{};  // the part of the surface the X window shows
    POINT requested{};  // the X window's root position we last asked for
    unsigned long requestSerial = 0;
    bool mapped = false;
    bool topmost = false;
    bool decorated = false;
    bool modal = false;
    char title[kMaxWindowText] = {};
    int64_t lastRaise = 0;
    SharedImage shared;
};

class X11Driver final : public DisplayDriver {
public:
    bool Open();

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    void WindowCreated(const NativeWindow& window) override;
    void WindowDestroyed(HWND window) override;
    void WindowChanged(const NativeWindow& window) override;
    void WindowRaised(HWND window) override;
    void Present(const NativeWindow& window) override;
    WaitResult WaitForEvent(int64_t deadline, InputEvent* event) override;
    bool BeginNativeMove(HWND window, int screenX, int screenY) override;
    void Beep(UINT type) override;
    void SetClipboardText(const char* text) override;
    int GetClipboardText(char* buffer, int size) override;

private:
    ::Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    XIM inputMethod = nullptr;
    bool inputMethodTried = false;
    ::Window helper = 0;
    Atoms atoms{};
    bool sharedMemory = false;
    int sharedCompletionEvent = -1;
    bool keyboardBells = false;
    bool wmMoveResize = false;
    bool wmAbove = false;
    Time lastTime = CurrentTime;  // of the latest user input, for the conventions that want one
    uint32_t serverTimeBase = 0;
    int64_t localTimeBase = -1;
    HWND pendingMove{};   // a press on a caption, until the pointer moves
    POINT pendingFrom{};
    HWND nativeMove{};    // a move the window manager carries out
    HWND fallbackMove{};  // a move our own loop carries out, under our grab
    std::string clipboardText;
    NativeState windows[kMaxNativeWindows];
    InputEvent pending[kPendingEvents];
    int pendingHead = 0;
    int pendingCount = 0;
    uint64_t bytesReadSeen = 0;  // the library's count of bytes read when we last took them all in
    int64_t quietAt = -1;        // when poll last found nothing to read

    // x11_driver.cpp: the connection and the wait.
    bool FindVisual();
    void OpenInputMethod();
    void EnsureInputMethod();
    void InternAtoms();
    void ReadWindowManagerSupport();
    bool Translate(XEvent& xevent, InputEvent* event);
    bool TakePending(InputEvent* event);
    void Queue(const InputEvent& event);
    bool TakeArrived(InputEvent* event);
    void ReadConnection();
    bool WaitReadable(int64_t deadline);
    NativeState* Find(HWND window);
    NativeState* FindX(::Window xid);
    int64_t LocalTime(Time serverTime);

    // x11_windows.cpp: X windows and the window manager's conventions.
    void SetFixedProperties(NativeState& state, const NativeWindow& window);
    void SetTitle(NativeState& state, const char* title);
    void SetIcon(NativeState& state, HICON icon);
    void SetCursor(NativeState& state, UINT cursor);
    void SetSizeHints(NativeState& state);
    void SetInitialState(NativeState& state);
    void ChangeTopmost(NativeState& state, bool topmost);
    void ApplyGeometry(NativeState& state, const NativeWindow& window);
    void Map(NativeState& state);
    void Unmap(NativeState& state);
    void KeepAbove(NativeState& state);
    void SendToRoot(::Window about, Atom type, long a, long b, long c, long d, long e);

    // x11_present.cpp: pixels.
    void PutSurface(NativeState& state, const RECT& part);
    bool PutShared(NativeState& state, const RECT& part);
    bool MakeShared(NativeState& state, int width, int height);
    void DropShared(NativeState& state);
    void Repaint(const XExposeEvent& expose);
    void SharedDone(const XEvent& xevent);

    // x11_input.cpp: pointer and keyboard.
    bool TranslateButton(XButtonEvent& button, InputEvent* event);
    bool TranslateMotion(XMotionEvent& motion, InputEvent* event);
    bool TranslateKey(XKeyEvent& key, InputEvent* event);
    void KeyText(XKeyEvent& key, NativeState* state, InputEvent* event);
    bool TranslateClientMessage(XClientMessageEvent& message, InputEvent* event);
    bool TranslateFocus(XFocusChangeEvent& focus, InputEvent* event);
    void FillModifiers(unsigned int state, InputEvent* event);
    void CreateInputContext(NativeState& state);

    // x11_move.cpp: the caption move and what the window manager moved.
    bool TranslateConfigure(XConfigureEvent& configure, InputEvent* event);
    void FollowPendingMove(const XMotionEvent& motion);
    void CancelNativeMove(NativeState& state);
    bool FinishNativeMove(NativeState& state, InputEvent* event);
    bool ReportPosition(NativeState& state, POINT rootPosition, InputEvent* event);
    POINT RootPosition(NativeState& state);
    void EndFallbackMove();

    // x11_clipboard.cpp: the CLIPBOARD selection.
    void AnswerSelectionRequest(const XSelectionRequestEvent& request);
    bool AwaitHelperEvent(int type, XEvent* found);
    bool AwaitSelection(Atom target, XSelectionEvent* notify);
    bool ReadTransfer(std::string* text, Atom* type);
    bool AwaitPropertyValue();
};

}  // namespace platform::x11
