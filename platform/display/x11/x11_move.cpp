// The caption move and positions the desktop chose. Where the window
// manager offers _NET_WM_MOVERESIZE it carries the move out itself, from
// the moment the pointer moves with the button held: asked at the press, a
// click would leave the window manager moving with no button to end it.
// Its pointer grab ends when the button is released, which we see as the
// crossing or focus event of the ungrab (or as a configure with no button
// held), and the window layer then gets the final position as WindowMoved.
// Without it our own loop steers the window under our pointer grab.
// Any other change of position that the window manager made on its own is
// reported the same way, so the window layer's rectangles stay true.
#include "platform/display/x11/x11_driver.h"
#include "platform/system.h"

namespace platform::x11 {
namespace {

constexpr long kMoveResizeMove = 8;
constexpr long kMoveResizeCancel = 11;
constexpr long kFromApplication = 1;
constexpr int kDragThreshold = 3;

}  // namespace

bool X11Driver::BeginNativeMove(HWND window, int screenX, int screenY) {
    NativeState* state = Find(window);
    if (state == nullptr || !state->mapped) return false;
    connectionUsed = true;
    ReadWindowManagerSupport();
    if (wmMoveResize) {
        pendingMove = window;
        // Where the pointer really was: the window layer's point may have
        // been brought into the surface, and the window manager moves the
        // window by how far the pointer goes from this one.
        pendingFrom = pressedAt;
        if (pressedAt.x == -32768) pendingFrom = POINT{static_cast<int16_t>(screenX), static_cast<int16_t>(screenY)};
        FollowPointerNow();
        return true;
    }
    XGrabPointer(display, state->xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, lastTime);
    fallbackMove = window;
    return false;
}

// The motion that followed the press may have been read before the press
// reached the window layer (a busy machine): where the pointer is now, with
// the button still held, counts as that motion.
void X11Driver::FollowPointerNow() {
    ::Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display, root, &rootReturn, &childReturn, &rootX, &rootY, &windowX, &windowY, &buttons)) return;
    if ((buttons & Button1Mask) != 0) FollowPendingMove(rootX, rootY, buttons, lastTime);
}

void X11Driver::FollowPendingMove(int rootX, int rootY, unsigned int buttons, Time time) {
    NativeState* state = Find(pendingMove);
    if (state == nullptr || (buttons & Button1Mask) == 0) {
        pendingMove = HWND{};
        return;
    }
    int dx = rootX - pendingFrom.x;
    int dy = rootY - pendingFrom.y;
    if (dx * dx + dy * dy < kDragThreshold * kDragThreshold) return;
    pendingMove = HWND{};
    // The press's own grab would keep the pointer from the window manager,
    // which moves the window by how far the pointer is from the press.
    XUngrabPointer(display, time);
    SendToRoot(state->xid, atoms.netWmMoveResize, pendingFrom.x, pendingFrom.y, kMoveResizeMove, Button1,
               kFromApplication);
    XFlush(display);
    nativeMove = state->handle;
}

// The release reached us, so the window manager had not taken the pointer
// yet: it must not start a move that no release would end.
void X11Driver::CancelNativeMove(NativeState& state) {
    SendToRoot(state.xid, atoms.netWmMoveResize, 0, 0, kMoveResizeCancel, Button1, kFromApplication);
    XFlush(display);
    InputEvent moved;
    FinishNativeMove(state, &moved);
    Queue(moved);
}

void X11Driver::EndFallbackMove() {
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
    fallbackMove = HWND{};
}

POINT X11Driver::RootPosition(NativeState& state) {
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, state.xid, root, 0, 0, &x, &y, &child)) return state.requested;
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

bool X11Driver::ReportPosition(NativeState& state, POINT rootPosition, InputEvent* event) {
    state.requested = rootPosition;
    event->kind = InputEvent::Kind::WindowMoved;
    event->window = state.handle;
    event->x = rootPosition.x - state.shown.left;
    event->y = rootPosition.y - state.shown.top;
    event->atMilliseconds = NowMilliseconds();
    return true;
}

bool X11Driver::FinishNativeMove(NativeState& state, InputEvent* event) {
    nativeMove = HWND{};
    return ReportPosition(state, RootPosition(state), event);
}

bool X11Driver::TranslateConfigure(XConfigureEvent& configure, InputEvent* event) {
    NativeState* state = FindX(configure.window);
    // Until the server has mapped it, the window is where we asked: a
    // window manager placing its frame passes through other positions.
    if (state != nullptr && !configure.send_event) {
        state->actualWidth = configure.width;
        state->actualHeight = configure.height;
        FillBeyondSurface(*state);
    }
    if (state == nullptr || fallbackMove == state->handle || !state->viewable) return false;
    // A configure from before our latest move request tells nothing new.
    if (configure.serial < state->requestSerial) return false;
    // Any client can send a configure event that claims anything: the
    // position is asked of the server.
    POINT at = RootPosition(*state);
    if (nativeMove == state->handle) {
        if (ButtonHeld()) return false;
        return FinishNativeMove(*state, event);
    }
    // A move with the button held is the user's, by the window manager's
    // frame (a dialog's caption): the placing is over, and that place is
    // not asked back.
    if (state->placing && ButtonHeld()) state->placing = false;
    return Placed(*state, at, event);
}

bool X11Driver::ButtonHeld() {
    ::Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, root, &rootReturn, &childReturn, &rootX, &rootY, &windowX, &windowY, &buttons);
    return (buttons & Button1Mask) != 0;
}

// Where the window is now, if that is not where we last asked or reported:
// the window layer takes the real place at once, so that clicks are judged
// against it. While a new window is being placed, that is the window
// manager's choice, reported as the desktop's placement and never asked
// back (only once, as it is shown: see Mapped). So is a move the user did
// not make: one with no button held and none pressed or let go a moment
// before (xmonad moves a window by its border as it lays out another one
// that maps); a window manager's own move with the button, and the last
// steps of one that lag behind the release, are the user's.
constexpr int64_t kUserMoveLag = 400;

bool X11Driver::Placed(NativeState& state, POINT at, InputEvent* event) {
    if (at.x == state.requested.x && at.y == state.requested.y) return false;
    ReportPosition(state, at, event);
    int64_t lastButton = pressedAtMilliseconds > releasedAtMilliseconds ? pressedAtMilliseconds
                                                                        : releasedAtMilliseconds;
    bool byUser = lastButton >= 0 && event->atMilliseconds - lastButton < kUserMoveLag;
    event->byDesktop = state.placing || (!byUser && !ButtonHeld());
    return true;
}

}  // namespace platform::x11
