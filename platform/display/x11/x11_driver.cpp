// The X11 driver's connection and its wait: opening the display, choosing
// the visual, the input method and the atoms, and WaitForEvent, which
// blocks in poll on the connection until an event or the loop's deadline
// and reads the connection only when there is something to read.
// The files beside this one handle windows, pixels, input, moves and the
// clipboard.
#include "platform/display/x11/x11_driver.h"
#include "platform/display/x11/x11.h"
#include "platform/metrics.h"
#include "platform/system.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::x11 {
namespace {

// Errors the server reports for requests about windows that went away (a
// window manager destroyed a frame, a focus on a window just unmapped) are
// harmless; Xlib's default would end the program.
int lastErrorCode = 0;

int RecordError(::Display*, XErrorEvent* error) {
    lastErrorCode = error->error_code;
    return 0;
}

int ConnectionLost(::Display* display) {
    std::fprintf(stderr, "%s: lost the connection to display \"%s\"\n", program_invocation_short_name,
                 DisplayString(display));
    std::exit(1);
}

}  // namespace

int TakeErrorCode() {
    int code = lastErrorCode;
    lastErrorCode = 0;
    return code;
}

namespace {

const char* const kAtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_STATE",
    "_NET_SUPPORTED",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_ICON",
    "_NET_WM_PID",
    "_NET_WM_MOVERESIZE",
    "_MOTIF_WM_HINTS",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_STATE_DEMANDS_ATTENTION",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_DESKTOP",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_MOVE",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_WIN_LAYER",
    "UTF8_STRING",
    "CLIPBOARD",
    "TARGETS",
    "TEXT",
    "INCR",
    "DEVEZAR_TRANSFER",
    "devezar-default",
    "devezar-hand",
    "devezar-question",
    "devezar-exclamation",
    "devezar-information",
};
static_assert(sizeof kAtomNames / sizeof kAtomNames[0] == sizeof(Atoms) / sizeof(Atom));

}  // namespace

bool Install() {
    static X11Driver driver;
    if (!driver.Open()) return false;
    InstallDisplay(&driver);
    UseRealTime();
    return true;
}

bool X11Driver::Open() {
    if (display != nullptr) return true;
    const char* name = XDisplayName(nullptr);
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        if (name == nullptr || name[0] == '\0')
            std::fprintf(stderr, "%s: cannot open display (DISPLAY is not set)\n", program_invocation_short_name);
        else std::fprintf(stderr, "%s: cannot open display \"%s\"\n", program_invocation_short_name, name);
        return false;
    }
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ConnectionLost);
    screen = DefaultScreen(display);
    root = RootWindow(display, screen);
    if (!FindVisual()) {
        std::fprintf(stderr, "%s: display \"%s\" has no visual to draw on\n", program_invocation_short_name,
                     DisplayString(display));
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    InternAtoms();
    char selection[32];
    std::snprintf(selection, sizeof selection, "WM_S%d", screen);
    wmSelection = XInternAtom(display, selection, False);
    gc = XCreateGC(display, root, 0, nullptr);
    helper = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    XSelectInput(display, helper, PropertyChangeMask);
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    keyboardBells = XkbQueryExtension(display, nullptr, nullptr, nullptr, &major, &minor);
    // Held keys repeat as presses alone, as the window layer expects.
    if (keyboardBells) XkbSetDetectableAutoRepeat(display, True, nullptr);
    connection = XGetXCBConnection(display);
    maxRequestBytes = XMaxRequestSize(display) * 4;
    directPut = pixelFormat.asIs && pixelFormat.scanlinePad <= 32 &&
                ImageByteOrder(display) == (HostIsLittleEndian() ? LSBFirst : MSBFirst);
    sharedMemory = XShmQueryExtension(display);
    if (sharedMemory) sharedCompletionEvent = XShmGetEventBase(display) + ShmCompletion;
    return true;
}

// The Xft.dpi of the screen's resource database, the RESOURCE_MANAGER
// property of its root window as Xlib read it when the display was opened.
double X11Driver::ScreenDpi() const {
    return display != nullptr ? DpiFromResources(XResourceManagerString(display)) : 0;
}

// The input method turns key presses into the layout's characters (dead
// keys and compose sequences included); it needs a locale that Xlib
// supports, so a plain "C" environment falls back to C.UTF-8. Loading the
// compose tables is a good part of what starting costs (some 10 ms), and a
// clock may never get a key, so it is opened once the keyboard has come to
// us and nothing has happened for a while (InputMethodDue): a double click
// that opens a dialog, and the dialog's first paint, never wait for it. A
// key that comes before opens it at once.
void X11Driver::EnsureInputMethod() {
    if (inputMethodTried) return;
    inputMethodTried = true;
    OpenInputMethod();
    for (NativeState& state : windows)
        if (state.used) CreateInputContext(state);
    NativeState* focused = focusWindow != 0 ? FindX(focusWindow) : nullptr;
    if (focused != nullptr && focused->inputContext != nullptr) XSetICFocus(focused->inputContext);
}

// When the input method is to be opened: longer after the last event than
// a double click takes, and only where that leaves time before `until` (a
// timer's deadline) for the opening. -1 when it is not wanted, or not before
// `until`, when the next wait asks again.
int64_t X11Driver::InputMethodDue(int64_t until) const {
    constexpr int64_t kQuietMilliseconds = 600;
    constexpr int64_t kSpareMilliseconds = 50;
    if (!inputMethodWanted || inputMethodTried) return -1;
    int64_t at = lastEventAt + kQuietMilliseconds;
    if (until >= 0 && at + kSpareMilliseconds > until) return -1;
    return at;
}

void X11Driver::OpenInputMethod() {
    if (std::setlocale(LC_CTYPE, "") == nullptr || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!XSupportsLocale()) return;
    XSetLocaleModifiers("");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (inputMethod == nullptr) {
        XSetLocaleModifiers("@im=none");
        inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    }
}

void X11Driver::InternAtoms() {
    XInternAtoms(display, const_cast<char**>(kAtomNames), sizeof kAtomNames / sizeof kAtomNames[0], False,
                 reinterpret_cast<Atom*>(&atoms));
}

// Read when it matters rather than watched: a window manager may start or
// change after us, and watching the root would wake us for every change of
// the desktop. The three questions go out together, so a window shown (the
// first dialog after a click) waits for one round trip, not three.
void X11Driver::ReadWindowManagerSupport() {
    connectionUsed = true;
    xcb_get_selection_owner_cookie_t owner = xcb_get_selection_owner(connection, static_cast<xcb_atom_t>(wmSelection));
    xcb_get_property_cookie_t check = xcb_get_property(connection, 0, static_cast<xcb_window_t>(root),
                                                       static_cast<xcb_atom_t>(atoms.netSupportingWmCheck),
                                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    xcb_get_property_cookie_t supported = xcb_get_property(
        connection, 0, static_cast<xcb_window_t>(root), static_cast<xcb_atom_t>(atoms.netSupported), XA_ATOM, 0, 4096);
    xcb_get_selection_owner_reply_t* ownerReply = xcb_get_selection_owner_reply(connection, owner, nullptr);
    xcb_get_property_reply_t* checkReply = xcb_get_property_reply(connection, check, nullptr);
    xcb_get_property_reply_t* supportedReply = xcb_get_property_reply(connection, supported, nullptr);
    wmPresent = (ownerReply != nullptr && ownerReply->owner != XCB_NONE) ||
                (checkReply != nullptr && checkReply->type != XCB_NONE);
    wmMoveResize = false;
    wmAbove = false;
    if (supportedReply != nullptr && supportedReply->type == XA_ATOM && supportedReply->format == 32) {
        const auto* atomList = static_cast<const xcb_atom_t*>(xcb_get_property_value(supportedReply));
        int count = xcb_get_property_value_length(supportedReply) / 4;
        for (int i = 0; i < count; ++i) {
            if (atomList[i] == atoms.netWmMoveResize) wmMoveResize = true;
            if (atomList[i] == atoms.netWmStateAbove) wmAbove = true;
        }
    }
    std::free(ownerReply);
    std::free(checkReply);
    std::free(supportedReply);
}

int X11Driver::ScreenWidth() const { return DisplayWidth(display, screen); }
int X11Driver::ScreenHeight() const { return DisplayHeight(display, screen); }

// The current workspace's work area as the window manager publishes it in
// _NET_WORKAREA (one x, y, width, height a workspace); the screen where it
// publishes none. Read when asked: a window places itself seldom.
RECT X11Driver::WorkArea() {
    RECT area = DisplayDriver::WorkArea();
    connectionUsed = true;
    long desktop = 0;
    long* values = nullptr;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, atoms.netCurrentDesktop, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        desktop = reinterpret_cast<const long*>(data)[0];
    if (data != nullptr) XFree(data);
    data = nullptr;
    constexpr long kWorkspacesAtMost = 64;
    if (desktop < 0 || desktop >= kWorkspacesAtMost) desktop = 0;
    if (XGetWindowProperty(display, root, atoms.netWorkarea, desktop * 4, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        values = reinterpret_cast<long*>(data);
        long right = values[0] + values[2];
        long bottom = values[1] + values[3];
        if (values[0] >= 0 && values[1] >= 0 && right <= ScreenWidth() && bottom <= ScreenHeight())
            area = RECT{static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]), static_cast<int16_t>(right),
                        static_cast<int16_t>(bottom)};
    }
    if (data != nullptr) XFree(data);
    return area;
}

NativeState* X11Driver::Find(HWND window) {
    for (NativeState& state : windows)
        if (state.used && state.handle == window) return &state;
    return nullptr;
}

NativeState* X11Driver::FindX(::Window xid) {
    for (NativeState& state : windows)
        if (state.used && state.xid == xid) return &state;
    return nullptr;
}

// Server times on our time source's scale. The two clocks run at the same
// rate; the base is taken again whenever an event would seem to come from
// the future or from long ago.
int64_t X11Driver::LocalTime(Time serverTime) {
    int64_t now = NowMilliseconds();
    uint32_t server = static_cast<uint32_t>(serverTime);
    if (localTimeBase >= 0) {
        int64_t at = localTimeBase + static_cast<int32_t>(server - serverTimeBase);
        if (at <= now && at > now - 5000) return at;
    }
    serverTimeBase = server;
    localTimeBase = now;
    return now;
}

void X11Driver::Queue(const InputEvent& event) {
    if (pendingCount == kPendingEvents) return;
    pending[(pendingHead + pendingCount) % kPendingEvents] = event;
    ++pendingCount;
}

bool X11Driver::TakePending(InputEvent* event) {
    if (pendingCount == 0) return false;
    *event = pending[pendingHead];
    pendingHead = (pendingHead + 1) % kPendingEvents;
    --pendingCount;
    return true;
}

// Events Xlib holds already, translated; no reading from the connection.
// Xlib's queue length is read without its lock (XEventsQueued takes it):
// the program has one thread.
bool X11Driver::TakeArrived(InputEvent* event) {
    if (TakePending(event)) return true;
    while (QLength(display) > 0) {
        connectionUsed = true;  // a translation may make a round trip
        XEvent xevent;
        XNextEvent(display, &xevent);
        if (!inputMethodTried) lastEventAt = NowMilliseconds();
        // A key or a press during a window manager's move ends the move
        // first, and is read again after it.
        bool input = xevent.type == KeyPress || xevent.type == ButtonPress;
        NativeState* moved = input ? Find(nativeMove) : nullptr;
        if (moved != nullptr) {
            XPutBackEvent(display, &xevent);
            return FinishNativeMove(*moved, event);
        }
        if (ReportUntoldPlace(xevent, event)) {
            XPutBackEvent(display, &xevent);
            return true;
        }
        if (XFilterEvent(&xevent, None)) continue;
        if (Translate(xevent, event)) return true;
        if (TakePending(event)) return true;
    }
    return false;
}

// The connection is read only when poll finds something there, or when
// the library has taken in bytes we have not seen into Xlib's queue (a
// round trip, or a write that found the socket readable, leaves events in
// the library's own queue, where poll cannot see them). A tick therefore
// costs the wait and the present's write, and no read that finds nothing;
// a wait that finds nothing buffered, no map to ask again and no call into
// the library since the last look makes no call into Xlib or libxcb at all.
DisplayDriver::WaitResult X11Driver::WaitForEvent(int64_t deadline, InputEvent* event) {
    for (;;) {
        if (TakeArrived(event)) return WaitResult::Event;
        if (watchedReady) {  // after the server's events that came with it
            watchedReady = false;
            *event = InputEvent{};
            event->kind = InputEvent::Kind::InputReady;
            event->atMilliseconds = NowMilliseconds();
            return WaitResult::Event;
        }
        if (deadline < 0 && windowsInUse == 0) return WaitResult::Never;
        Send();
        if (moveSettleAt >= 0 && moveSettleAt <= NowMilliseconds() && SettleNativeMove(event)) return WaitResult::Event;
        // A lost map, and a move that may have settled, are looked at again
        // within the wait, unseen by the caller.
        int64_t retry = MapRetryDue();
        if (moveSettleAt >= 0 && (retry < 0 || moveSettleAt < retry)) retry = moveSettleAt;
        int64_t until = retry >= 0 && (deadline < 0 || retry < deadline) ? retry : deadline;
        int64_t inputMethodAt = InputMethodDue(until);
        if (inputMethodAt >= 0 && inputMethodAt <= NowMilliseconds()) {
            EnsureInputMethod();
            connectionUsed = true;  // its round trips may have read events
            continue;
        }
        int64_t wake = inputMethodAt >= 0 && (until < 0 || inputMethodAt < until) ? inputMethodAt : until;
        if (!LibraryHasRead() && !WaitReadable(wake)) {
            if (wake == deadline) return WaitResult::Deadline;
            if (wake == until) RetryLostMaps();
            continue;
        }
        ReadConnection();
    }
}

// Xlib's buffered requests, then any of ours that libxcb still holds. The
// order between the two is kept by the libraries themselves: a request
// through libxcb first has Xlib hand over what it buffered, and Xlib's next
// request first has libxcb write what it holds.
void X11Driver::Send() {
    if (SendBufferedRequests(display)) connectionUsed = true;
    if (xcbQueued) {
        xcb_flush(connection);
        xcbQueued = false;
        connectionUsed = true;
    }
}

// Whether the library has read bytes that are not in Xlib's queue yet;
// asked of libxcb (under its lock) only after a call that may have read.
bool X11Driver::LibraryHasRead() {
    if (!connectionUsed) return false;
    if (xcb_total_read(connection) != bytesReadSeen) return true;
    connectionUsed = false;
    return false;
}

// Everything the server has sent so far, into Xlib's queue; called with the
// queue empty, since Xlib reads nothing while it holds an event.
void X11Driver::ReadConnection() {
    XEventsQueued(display, QueuedAfterReading);
    bytesReadSeen = xcb_total_read(connection);
    connectionUsed = false;
}

// True when the server has sent something or the watched input can be read
// (watchedReady tells), false once the deadline has passed with nothing
// there. The loop looks again right after a wait that
// timed out (for input that came meanwhile); a look within the millisecond
// before answers for that, and what comes later is read at the next wait.
bool X11Driver::WaitReadable(int64_t deadline) {
    pollfd watched[] = {{ConnectionNumber(display), POLLIN, 0}, {watchedInput, POLLIN, 0}};
    nfds_t count = watchedInput >= 0 ? 2 : 1;
    int64_t now = NowMilliseconds();
    for (;;) {
        bool due = deadline >= 0 && now >= deadline;
        if (due && quietAt >= 0 && now >= quietAt && now - quietAt <= 1) return false;
        int timeout = -1;
        if (due) timeout = 0;
        else if (deadline >= 0) timeout = deadline - now > INT_MAX ? INT_MAX : static_cast<int>(deadline - now);
        int ready = poll(watched, count, timeout);
        // A broken connection is found by the read, which ends the program.
        if (ready > 0 && count == 2 && watched[1].revents != 0) watchedReady = true;
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
        now = NowMilliseconds();
        if (ready == 0) quietAt = now;
    }
}

bool X11Driver::Translate(XEvent& xevent, InputEvent* event) {
    *event = InputEvent{};
    switch (xevent.type) {
        case KeyPress:
        case KeyRelease: return TranslateKey(xevent.xkey, event);
        case ButtonPress:
        case ButtonRelease: return TranslateButton(xevent.xbutton, event);
        case MotionNotify:
            if (NativeState* state = FindX(xevent.xmotion.window)) DefineCursorOnce(*state);
            return TranslateMotion(xevent.xmotion, event);
        case EnterNotify: {
            NativeState* state = FindX(xevent.xcrossing.window);
            if (state != nullptr) DefineCursorOnce(*state);
            // The ungrab's crossing ends a window manager's move; some (kwin)
            // end it with a plain crossing and the button up.
            bool released = (xevent.xcrossing.state & Button1Mask) == 0;
            bool ends = xevent.xcrossing.mode == NotifyUngrab || (xevent.xcrossing.mode == NotifyNormal && released);
            if (state != nullptr && ends && nativeMove == state->handle) return FinishNativeMove(*state, event);
            return false;
        }
        case LeaveNotify:
            if (NativeState* state = FindX(xevent.xcrossing.window))
                if (xevent.xcrossing.mode == NotifyNormal) HandFocusBack(*state, xevent.xcrossing.state);
            return false;
        case Expose: Repaint(xevent.xexpose); return false;
        case ConfigureNotify: return TranslateConfigure(xevent.xconfigure, event);
        case MapNotify:
            if (NativeState* state = FindX(xevent.xmap.window)) Mapped(*state);
            return false;
        case UnmapNotify:
            if (NativeState* state = FindX(xevent.xunmap.window)) {
                state->viewable = false;
                RestoreIfIconic(*state);
            }
            return false;
        case PropertyNotify: {
            if (xevent.xproperty.window == root) return TranslateRootProperty(xevent.xproperty, event);
            // Some window managers (jwm) mark a window iconic only after
            // they have unmapped it.
            NativeState* state = FindX(xevent.xproperty.window);
            if (state == nullptr) return false;
            Atom atom = xevent.xproperty.atom;
            if (atom == atoms.wmState && !state->viewable) RestoreIfIconic(*state);
            else if (atom == atoms.netFrameExtents) CheckFramed(*state);
            return false;
        }
        case ReparentNotify:
            if (NativeState* state = FindX(xevent.xreparent.window)) {
                state->parent = xevent.xreparent.parent;
                state->topLevel = TopLevelOf(state->xid);
            }
            return false;
        case VisibilityNotify:
            if (NativeState* state = FindX(xevent.xvisibility.window))
                if (xevent.xvisibility.state != VisibilityUnobscured) KeepAbove(*state);
            return false;
        case FocusIn:
        case FocusOut: return TranslateFocus(xevent.xfocus, event);
        case ClientMessage: return TranslateClientMessage(xevent.xclient, event);
        case SelectionRequest: AnswerSelectionRequest(xevent.xselectionrequest); return false;
        case SelectionClear: LoseClipboard(xevent.xselectionclear); return false;
        case MappingNotify:
            if (xevent.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&xevent.xmapping);
            return false;
        default:
            if (xevent.type == sharedCompletionEvent) SharedDone(xevent);
            return false;
    }
}

// Our windows are never minimised: the clock has no task-bar entry to come
// back from, and a modal dialog minimised with its owner (as some window
// managers do, whatever the hints ask) would leave it disabled out of
// sight. One that the window manager made iconic is mapped again, which
// asks for the normal state.
void X11Driver::RestoreIfIconic(NativeState& state) {
    if (!state.mapped || WindowState(state.xid) != IconicState) return;
    // Back from the icon it is again the window the user works in: a
    // dialog keeps its owner disabled, so the keyboard goes with it.
    state.takeFocus = state.decorated;
    XMapWindow(display, state.xid);
}

// The ICCCM state the window manager keeps in WM_STATE; WithdrawnState
// where there is none.
long X11Driver::WindowState(::Window xid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long found = WithdrawnState;
    if (XGetWindowProperty(display, xid, atoms.wmState, 0, 2, False, atoms.wmState, &type, &format, &count, &after,
                           &data) == Success &&
        type == atoms.wmState && format == 32 && count >= 1)
        found = reinterpret_cast<const long*>(data)[0];
    if (data != nullptr) XFree(data);
    return found;
}

// Desktops that map bells to sounds play these names; a server without the
// keyboard extension rings its one bell.
void X11Driver::Beep(UINT type) {
    Atom name = atoms.bellDefault;
    switch (type & 0xF0) {
        case MB_ICONHAND: name = atoms.bellHand; break;
        case MB_ICONQUESTION: name = atoms.bellQuestion; break;
        case MB_ICONEXCLAMATION: name = atoms.bellExclamation; break;
        case MB_ICONASTERISK: name = atoms.bellInformation; break;
        default: break;
    }
    if (type == 0xFFFF) name = atoms.bellDefault;
    connectionUsed = true;
    if (!keyboardBells || !XkbBell(display, None, 0, name)) XBell(display, 0);
    XFlush(display);
}

}  // namespace platform::x11
