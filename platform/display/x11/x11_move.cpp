// The caption move and positions the desktop chose. Where the window
// manager offers _NET_WM_MOVERESIZE it carries the move out itself, from
// the moment the pointer moves with the button held: asked at the press, a
// click would leave the window manager moving with no button to end it.
// Its pointer grab ends when the button is released, which we see as the
// crossing or focus event of the ungrab (or as a configure with no button
// held), and the window layer then gets the final position as WindowMoved.
// Not every server shows us that release: an XWayland server whose
// compositor carries out the move hears of it only when the pointer next
// comes over one of its windows. So a move whose window has kept still for
// a while is reported where it is (and ended, if the button is seen up),
// and a key or a press ends it at once, before the window layer sees them.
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
// Longer than a hand rests between two steps of a drag, short enough that
// the place is saved before the user turns to something else.
constexpr int64_t kMoveSettleMilliseconds = 1000;

}  // namespace

bool X11Driver::BeginNativeMove(HWND window, int screenX, int screenY) {
    NativeState* state = Find(window);
    if (state == nullptr || !state->mapped) return false;
    connectionUsed = true;
    ReadWindowManagerSupport();
    if (wmMoveResize && !state->unmanaged && OffersMove(*state)) {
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
    moveSettleAt = NowMilliseconds() + kMoveSettleMilliseconds;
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
    moveSettleAt = -1;
    return ReportPosition(state, RootPosition(state), event);
}

// The move's window has kept still since moveSettleAt was set: its place
// goes to the window layer if it is new. With the button seen up the move
// is over; else it goes on, and its next configure waits again.
bool X11Driver::SettleNativeMove(InputEvent* event) {
    moveSettleAt = -1;
    connectionUsed = true;
    NativeState* state = Find(nativeMove);
    if (state == nullptr) {
        nativeMove = HWND{};
        return false;
    }
    if (!ButtonHeld()) return FinishNativeMove(*state, event);
    POINT at = RootPosition(*state);
    if (at.x == state->requested.x && at.y == state->requested.y) return false;
    return ReportPosition(*state, at, event);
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
    if (configure.border_width > 0 && CheckFramed(*state)) return false;
    // A configure from before our latest move request tells nothing new.
    if (configure.serial < state->requestSerial) return false;
    // Any client can send a configure event that claims anything: the
    // position is asked of the server.
    POINT at = RootPosition(*state);
    if (nativeMove == state->handle) {
        if (!ButtonHeld()) return FinishNativeMove(*state, event);
        moveSettleAt = NowMilliseconds() + kMoveSettleMilliseconds;
        return false;
    }
    // A move with the button held is the user's, by the window manager's
    // frame (a dialog's caption): the placing is over, and that place is
    // not asked back.
    if (state->placing && ButtonHeld()) state->placing = false;
    return Placed(*state, at, event);
}

// A window manager that lists the actions it allows the window and leaves
// out MOVE would refuse _NET_WM_MOVERESIZE: our own loop moves it then.
bool X11Driver::OffersMove(NativeState& state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, state.xid, atoms.netWmAllowedActions, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success)
        return true;
    bool offers = type != XA_ATOM || format != 32;  // none listed: nothing refused
    for (unsigned long i = 0; !offers && i < count; ++i)
        if (reinterpret_cast<const Atom*>(data)[i] == atoms.netWmActionMove) offers = true;
    if (data != nullptr) XFree(data);
    return offers;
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

// Not every window manager tells a window that it moved its frame (weston
// sends no configure when it places a dialog's frame): until the user's
// first press, the pointer coming over a window or pressing it asks the
// server where the window is, and a place not yet reported is reported
// before the crossing or the press, which are then read again.
bool X11Driver::ReportUntoldPlace(const XEvent& xevent, InputEvent* event) {
    if (xevent.type != ButtonPress && xevent.type != EnterNotify) return false;
    NativeState* state = FindX(xevent.xany.window);
    if (state == nullptr || !state->placing || !state->viewable) return false;
    return Placed(*state, RootPosition(*state), event);
}

}  // namespace platform::x11
