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
#include <vector>

// Ours before Xlib's, whose macros (None, Expose, ...) would clash.
#include "platform/display/display_driver.h"
#include "platform/windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

struct xcb_connection_t;

namespace platform::x11 {

constexpr int kMaxNativeWindows = 16;  // the clock, its nested dialogs and message boxes
constexpr int kPendingEvents = 32;

// The code of the latest X error since the last call (0: none); errors do
// not end the program.
int TakeErrorCode();

// Hands the requests Xlib has buffered to the connection and writes them,
// without reading anything from it (XFlush reads too); false, and no call
// into Xlib, when nothing is buffered.
bool SendBufferedRequests(::Display* display);

// Every atom the driver uses, interned in one round trip at start.
struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmTakeFocus, wmState;
    Atom netSupported, netWmName, netWmIconName, netWmState, netWmStateAbove, netWmStateModal;
    Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog;
    Atom netWmIcon, netWmPid, netWmMoveResize, motifWmHints, netSupportingWmCheck, netActiveWindow;
    Atom netWmStateDemandsAttention, netWmStateSkipTaskbar, netWmStateSkipPager, netWmStateSticky, netWmDesktop;
    Atom netWmWindowTypeUtility, netWmWindowTypeDock, netWmWindowTypeNotification, netWmWindowTypeToolbar;
    Atom netFrameExtents, netWmAllowedActions, netWmActionMove, netWorkarea, netCurrentDesktop, winLayer;
    Atom utf8String, clipboard, targets, text, incr, transferProperty;
    Atom bellDefault, bellHand, bellQuestion, bellExclamation, bellInformation;
};

constexpr int kNearestCells = 32 * 32 * 32;

// How a surface's pixel becomes one of the visual's (x11_visual.cpp).
struct PixelFormat {
    bool asIs = false;    // the surface's words are the visual's pixels
    bool mapped = false;  // a colour map: `nearest` by 5 bits of each channel
    int bitsPerPixel = 32;
    int scanlinePad = 32;  // of the server's pixmap format at the visual's depth
    unsigned long red[256] = {}, green[256] = {}, blue[256] = {};  // each channel's bits in place
    unsigned long opaque = 0;                                      // bits of the depth outside the colour masks (alpha)
    uint8_t nearest[kNearestCells] = {};

    unsigned long Convert(Pixel pixel) const;
};

void ConvertArea(const PixelFormat& format, const Surface& surface, const RECT& area, XImage* image, int x, int y);
bool HostIsLittleEndian();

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
    ::Window parent = 0;    // the window manager's frame, or the root
    ::Window topLevel = 0;  // the child of the root that holds the window: its frame, or itself
    ::Window owner = 0;     // the window it is transient for
    XIC inputContext = nullptr;
    Surface* surface = nullptr;
    RECT rect{};        // the window layer's rectangle, whole window, screen coordinates
    RECT shown{};       // the part of the surface the X window shows
    POINT requested{};  // the X window's root position we last asked for
    unsigned long requestSerial = 0;
    bool mapped = false;    // we asked for it to be shown
    bool viewable = false;  // the server has mapped it
    // When we last asked for it to be shown while it has not been shown since
    // (-1: nothing pending), and how many times we asked again.
    int64_t mapAskedAt = -1;
    int mapRetries = 0;
    bool takeFocus = false;     // a modal window shown while we had the focus: it gets it once mapped
    int64_t focusTakenAt = -1;  // when it took the focus as it was shown, while the window manager may take it back
    // When we last showed it or asked for it to be active: the window
    // manager's activation of it soon after is our doing, not the user's.
    int64_t activationAskedAt = -1;
    bool urgent = false;  // marked as needing attention until it has the focus
    // From the map until the user's first press or our next move: where the
    // window manager put the window is its choice, not the user's, and is
    // reported as the desktop's placement.
    bool placing = false;
    int actualWidth = 0;  // the X window's size, which a window manager may make larger than shown
    int actualHeight = 0;
    bool topmost = false;
    bool decorated = false;
    bool modal = false;
    bool enabled = true;     // a disabled one hands the keyboard on to the window layer's choice
    bool accessory = false;  // no task-bar or pager entry, on every workspace
    // An undecorated window that the window manager framed all the same is
    // made again as one that no window manager handles (override-redirect).
    bool unmanaged = false;
    bool asksFrame = false;  // a dialog's kind and decorations, asked whether or not a window manager runs
    HICON icon{};
    UINT cursor = 0;
    bool cursorDefined = false;  // the cursor is made when the pointer first comes over the window
    char title[kMaxWindowText] = {};
    int64_t lastRaise = 0;
    SharedImage shared;
    XImage surfaceImage{};  // describes `surface` for XPutImage, made again when the surface changes
    // Where the visual needs other pixels than the surface's: a converted
    // image the size of the shown part, made again only when that changes.
    std::vector<char> converted;
    XImage convertedImage{};
};

class X11Driver final : public DisplayDriver {
public:
    bool Open();

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    double ScreenDpi() const override;
    RECT WorkArea() override;
    void WindowCreated(const NativeWindow& window) override;
    void WindowDestroyed(HWND window) override;
    void WindowChanged(const NativeWindow& window) override;
    void WindowRaised(HWND window) override;
    void Present(const NativeWindow& window) override;
    WaitResult WaitForEvent(int64_t deadline, InputEvent* event) override;
    bool BeginNativeMove(HWND window, int screenX, int screenY) override;
    void Beep(UINT type) override;
    void WatchInput(int descriptor) override { watchedInput = descriptor; }
    void SetClipboardText(const char* text) override;
    int GetClipboardText(char* buffer, int size) override;

private:
    ::Display* display = nullptr;
    xcb_connection_t* connection = nullptr;  // the same connection, for the requests sent through libxcb
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    PixelFormat pixelFormat;
    GC gc = nullptr;
    XIM inputMethod = nullptr;
    bool inputMethodTried = false;
    bool inputMethodWanted = false;  // the keyboard has come to us: open it once we are idle
    int64_t lastEventAt = 0;         // of the latest X event, until the input method is open
    ::Window focusWindow = 0;        // ours that has the keyboard, for its input context
    ::Window helper = 0;
    Atoms atoms{};
    bool sharedMemory = false;
    int sharedCompletionEvent = -1;
    bool keyboardBells = false;
    bool wmMoveResize = false;
    bool wmAbove = false;
    bool wmPresent = false;       // a window manager runs: it frames dialogs
    Atom wmSelection = 0;         // WM_S<screen>, which a window manager owns
    Time lastTime = CurrentTime;  // of the latest user input, for the conventions that want one
    uint32_t serverTimeBase = 0;
    int64_t localTimeBase = -1;
    HWND pendingMove{};  // a press on a caption, until the pointer moves
    POINT pendingFrom{};
    POINT pressedAt{-32768, -32768};  // the latest press, root coordinates as the server gave them
    int64_t pressedAtMilliseconds = -1;
    int64_t releasedAtMilliseconds = -1;
    // A modal window brought forward by a press on the window it disables,
    // until the user's next press or key, and when (when its focus came, once
    // it has): a window manager that gives that window the focus back after
    // the press focuses the window under the pointer alone.
    ::Window forwardedModal = 0;
    int64_t forwardedAt = -1;
    HWND nativeMove{};  // a move the window manager carries out
    // When the window manager's move is taken as still (-1: not waiting):
    // a while after its latest configure, or after it was asked for.
    int64_t moveSettleAt = -1;
    HWND fallbackMove{};  // a move our own loop carries out, under our grab
    // The window that had the keyboard before a press on an unmanaged window
    // of ours took it, as the window manager still thinks (0: none).
    ::Window focusBeforePress = 0;
    bool watchingActivations = false;  // the root's properties are selected, for _NET_ACTIVE_WINDOW
    std::string clipboardText;
    bool clipboardOwned = false;
    Time clipboardOwnedSince = CurrentTime;
    NativeState windows[kMaxNativeWindows];
    InputEvent pending[kPendingEvents];
    int pendingHead = 0;
    int pendingCount = 0;
    uint64_t bytesReadSeen = 0;  // the library's count of bytes read when we last took them all in
    // Xlib or libxcb was called since the count was last found equal to
    // bytesReadSeen: only then can the library have read anything.
    bool connectionUsed = true;
    int64_t quietAt = -1;       // when poll last found nothing to read
    int watchedInput = -1;      // a descriptor whose input ends a wait too
    bool watchedReady = false;  // the last wait found it readable
    int windowsInUse = 0;
    bool mapsPending = false;  // some window's map may be asked again (mapAskedAt set)
    // The surface's words go to the server as they are (host byte order is
    // the server's image byte order, 32 bits a pixel), through libxcb.
    bool directPut = false;
    long maxRequestBytes = 0;  // the longest request the server takes, without big requests
    bool xcbQueued = false;    // a request of ours may wait in libxcb's buffer

    // x11_driver.cpp: the connection and the wait.
    void OpenInputMethod();
    void EnsureInputMethod();
    int64_t InputMethodDue(int64_t until) const;
    void InternAtoms();
    void ReadWindowManagerSupport();
    void RestoreIfIconic(NativeState& state);
    bool Translate(XEvent& xevent, InputEvent* event);
    bool TakePending(InputEvent* event);
    void Queue(const InputEvent& event);
    bool TakeArrived(InputEvent* event);
    void Send();
    bool LibraryHasRead();
    void ReadConnection();
    bool WaitReadable(int64_t deadline);
    int64_t MapRetryDue();
    void RetryLostMaps();
    NativeState* Find(HWND window);
    NativeState* FindX(::Window xid);
    int64_t LocalTime(Time serverTime);

    // x11_windows.cpp: X windows and the window manager's conventions.
    void CreateXWindow(NativeState& state, const NativeWindow& window);
    void OpenXWindow(NativeState& state);
    void SetFixedProperties(NativeState& state);
    void SetTitle(NativeState& state, const char* title);
    void WriteTitle(NativeState& state);
    void SetIcon(NativeState& state, HICON icon);
    void DefineCursorOnce(NativeState& state);
    void SetSizeHints(NativeState& state);
    void SetInitialState(NativeState& state);
    void SetUrgency(NativeState& state, bool urgent);
    bool HaveFocus();
    bool FitsWhereAsked(NativeState& state);
    void Mapped(NativeState& state);
    void TakeFocusAtMap(NativeState& state, bool unmanagedInvolved);
    void ChangeTopmost(NativeState& state, bool topmost);
    void ApplyGeometry(NativeState& state, const NativeWindow& window);
    void Map(NativeState& state);
    void MapAsSupported(NativeState& state);
    void Unmap(NativeState& state);
    bool CheckFramed(NativeState& state);
    bool FramedAnyway(NativeState& state);
    void ShowUnmanaged(NativeState& state);
    long WindowState(::Window xid);
    void KeepAbove(NativeState& state);
    bool StackBelowOwned(NativeState& state);
    bool CoveredByOthers(NativeState& state);
    bool IsOurs(::Window topLevel);
    void RaiseOwned(NativeState& state);
    ::Window TopLevelOf(::Window xid);
    void SendToRoot(::Window about, Atom type, long a, long b, long c, long d, long e);

    // x11_visual.cpp: the visual and its pixels.
    bool FindVisual();
    void UseVisual(const XVisualInfo& info);
    void AllocateDirectRamps(const XVisualInfo& info);
    void MakeDirectFormat(const XVisualInfo& info);
    void MakeMappedFormat(const XVisualInfo& info);
    int QueryAllCells(const XVisualInfo& info, XColor* cells);
    void FillNearest(const XColor* colors, int count);

    // x11_present.cpp: pixels.
    bool PutConverted(NativeState& state, const RECT& area);
    XImage* ConvertedImage(NativeState& state);
    void PutSurface(NativeState& state, const RECT& part);
    bool PutRows(NativeState& state, RECT area);
    XImage* SurfaceImage(NativeState& state);
    void FillBeyondSurface(NativeState& state);
    bool PutShared(NativeState& state, const RECT& part);
    bool MakeShared(NativeState& state, int width, int height);
    void DropShared(NativeState& state);
    void Repaint(const XExposeEvent& expose);
    void SharedDone(const XEvent& xevent);

    // x11_input.cpp: pointer and keyboard.
    bool TranslateButton(XButtonEvent& button, InputEvent* event);
    void OnPress(NativeState& state, const XButtonEvent& button);
    void KeepInShown(const NativeState& state, int windowX, int windowY, int* rootX, int* rootY);
    bool TranslateMotion(XMotionEvent& motion, InputEvent* event);
    bool TranslateKey(XKeyEvent& key, InputEvent* event);
    void KeyText(XKeyEvent& key, NativeState* state, InputEvent* event);
    bool TranslateClientMessage(XClientMessageEvent& message, InputEvent* event);
    bool TranslateFocus(XFocusChangeEvent& focus, InputEvent* event);
    bool FocusGiven(NativeState& state, InputEvent* event);
    void TakenBack(NativeState& modal);
    void KeepFocusTaken(NativeState& state);
    bool ReportActivation(NativeState& state, InputEvent* event);
    bool TranslateRootProperty(const XPropertyEvent& property, InputEvent* event);
    void WatchActivations();
    void HandFocusBack(NativeState& state, unsigned int buttons);
    void FillModifiers(unsigned int state, InputEvent* event);
    void CreateInputContext(NativeState& state);

    // x11_move.cpp: the caption move and what the window manager moved.
    bool TranslateConfigure(XConfigureEvent& configure, InputEvent* event);
    void FollowPendingMove(int rootX, int rootY, unsigned int buttons, Time time);
    void FollowPointerNow();
    void CancelNativeMove(NativeState& state);
    bool FinishNativeMove(NativeState& state, InputEvent* event);
    bool SettleNativeMove(InputEvent* event);
    bool ReportPosition(NativeState& state, POINT rootPosition, InputEvent* event);
    bool Placed(NativeState& state, POINT at, InputEvent* event);
    bool ReportUntoldPlace(const XEvent& xevent, InputEvent* event);
    bool ButtonHeld();
    bool OffersMove(NativeState& state);
    POINT RootPosition(NativeState& state);
    void EndFallbackMove();

    // x11_clipboard.cpp: the CLIPBOARD selection.
    void AnswerSelectionRequest(const XSelectionRequestEvent& request);
    void LoseClipboard(const XSelectionClearEvent& clear);
    bool OwnsSelectionAt(const XSelectionRequestEvent& request) const;
    Time ServerTime();
    bool AwaitHelperEvent(int type, XEvent* found);
    bool AwaitSelection(Atom target, XSelectionEvent* notify);
    bool ReadTransfer(std::string* text, Atom* type);
    bool AwaitPropertyValue();
};

}  // namespace platform::x11
