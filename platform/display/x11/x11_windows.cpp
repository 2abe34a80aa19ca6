// Our top-level windows as X windows, and what the window manager is told
// about them (ICCCM and EWMH): class, title, icon, type, decorations, owner,
// layer and the position the program asked for, which is kept: the size
// hints carry it with static gravity, so the window manager puts its frame
// around the window instead of moving the window by the frame.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display/x11/x11_driver.h"
#include "platform/gdi/device_context.h"
#include "platform/system.h"
#include "platform/system/log.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

namespace platform::x11 {
namespace {

// UTF-8 text as Latin-1 in `out`; false when a character lies beyond it
// (or a byte is no UTF-8), and the text needs Xlib's conversion.
bool ToLatin1(const char* text, char* out, size_t size) {
    size_t length = 0;
    for (const auto* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0; ++byte) {
        unsigned character = *byte;
        if (character >= 0x80) {
            if ((character != 0xC2 && character != 0xC3) || (byte[1] & 0xC0) != 0x80) return false;
            character = ((character & 0x1F) << 6) | (byte[1] & 0x3F);
            ++byte;
        }
        if (length + 1 >= size) return false;
        out[length++] = static_cast<char>(character);
    }
    out[length] = '\0';
    return true;
}

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                            FocusChangeMask | VisibilityChangeMask | PropertyChangeMask;
constexpr int64_t kRaiseInterval = 250;  // two topmost windows must not raise each other in a loop
// The older GNOME layer hint, which icewm reads: "above" alone puts a window
// under icewm's task bar, whose layer is above every other. A topmost
// window asks for the layer above the docks, as a topmost window on
// Windows may cover the task bar.
constexpr long kWinLayerNormal = 4;
constexpr long kWinLayerAboveDock = 10;

// The Motif hints: flags (which fields count), functions, decorations.
// The clock asks for no decorations; a dialog for the window manager's
// frame with only move and close, as it cannot be re-sized, minimised or
// maximised, and for a frame without those buttons, for the window
// managers that read only the decorations.
constexpr long kMotifFunctionsFlag = 1;
constexpr long kMotifDecorationsFlag = 2;
constexpr long kMotifMove = 4;
constexpr long kMotifClose = 32;
constexpr long kMotifBorder = 2;
constexpr long kMotifTitle = 8;
constexpr long kMotifMenu = 16;

int WidthOf(const RECT& rect) { return rect.right - rect.left; }
int HeightOf(const RECT& rect) { return rect.bottom - rect.top; }

// A window the window manager frames shows its client area only; the
// window manager draws the frame and caption around it. Without one, a
// dialog shows the frame and caption the window layer draws, and is moved
// by that caption.
RECT ShownPart(const NativeWindow& window, bool framed) {
    RECT whole{0, 0, static_cast<int16_t>(WidthOf(window.rect)), static_cast<int16_t>(HeightOf(window.rect))};
    if (!framed) return whole;
    const RECT& client = window.client;
    return WidthOf(client) > 0 && HeightOf(client) > 0 ? client : whole;
}

POINT RootOrigin(const RECT& rect, const RECT& shown) {
    return POINT{static_cast<int16_t>(rect.left + shown.left), static_cast<int16_t>(rect.top + shown.top)};
}

unsigned int Extent(int length) { return length > 0 ? static_cast<unsigned int>(length) : 1u; }

// Without a window manager the X focus of a window that goes away falls
// back to the root, and its owner hears no keys until it is clicked. The
// owner (the window it is transient for) takes the focus then, as a window
// manager would hand it back. A window manager decides where the focus goes
// from its frames, but gives none to a window without a task-bar entry
// (openbox): an accessory owner takes it back itself.
void HandFocusToOwner(::Display* display, ::Window xid, ::Window root, ::Window parent, bool ownerIsAccessory) {
    if (parent != root && !ownerIsAccessory) return;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    ::Window owner = 0;
    if (focus != xid || !XGetTransientForHint(display, xid, &owner) || owner == 0) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, owner, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, owner, RevertToParent, CurrentTime);
}

// ICCCM: the instance name is RESOURCE_NAME or the program's name; the
// class is the same capitalised ("devezar", "Devezar").
void SetClass(::Display* display, ::Window xid) {
    const char* name = std::getenv("RESOURCE_NAME");
    if (name == nullptr || name[0] == '\0') name = program_invocation_short_name;
    std::string instance = name;
    std::string className = name;
    if (!className.empty()) className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    XClassHint hint{instance.data(), className.data()};
    XSetClassHint(display, xid, &hint);
}

void SetClientIdentity(::Display* display, ::Window xid, Atom pidAtom) {
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, xid, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
}

Cursor FontCursor(::Display* display, UINT cursor) {
    // The window layer's cursor handles: 1 arrow, 2 I-beam, 3 wait, 4 cross.
    static Cursor made[5] = {};
    static const unsigned int kShapes[5] = {0, 0, XC_xterm, XC_watch, XC_crosshair};
    if (cursor < 2 || cursor > 4) return None;
    if (made[cursor] == None) made[cursor] = XCreateFontCursor(display, kShapes[cursor]);
    return made[cursor];
}

}  // namespace

// The X window is made when the window is first shown, at the place and
// size it has then: a window manager that takes a window's first position
// as the one it asked for never sees the 0, 0 and 1 x 1 of a window being
// set up.
void X11Driver::WindowCreated(const NativeWindow& window) {
    NativeState* state = nullptr;
    for (NativeState& candidate : windows)
        if (!candidate.used) {
            state = &candidate;
            break;
        }
    if (state == nullptr) {
        Warn("x11: more than %d top-level windows", kMaxNativeWindows);
        return;
    }
    connectionUsed = true;
    state->used = true;
    ++windowsInUse;
    state->handle = window.window;
    if (window.visible) CreateXWindow(*state, window);
}

void X11Driver::CreateXWindow(NativeState& state, const NativeWindow& window) {
    state.surface = window.surface;
    ReadWindowManagerSupport();
    state.rect = window.rect;
    state.decorated = window.decorated && wmPresent;
    state.shown = ShownPart(window, state.decorated);
    state.modal = window.modal;
    state.enabled = window.enabled;
    state.topmost = window.topmost;
    state.accessory = window.accessory;
    state.requested = RootOrigin(state.rect, state.shown);
    state.asksFrame = window.decorated;
    state.icon = window.icon;
    state.cursor = window.cursor;
    if (NativeState* owner = Find(window.owner)) state.owner = owner->xid;
    std::strncpy(state.title, window.title, sizeof state.title - 1);
    OpenXWindow(state);
    MapAsSupported(state);  // the support was read just now
}

// The X window as the state describes it, at its place and size; one that
// no window manager is to handle says so as it is made.
void X11Driver::OpenXWindow(NativeState& state) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // we paint every pixel from the surface
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = kEventMask;
    attributes.bit_gravity = NorthWestGravity;
    attributes.override_redirect = state.unmanaged ? True : False;
    state.xid = XCreateWindow(
        display, root, state.requested.x, state.requested.y, Extent(WidthOf(state.shown)),
        Extent(HeightOf(state.shown)), 0, depth, InputOutput, visual,
        CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity | CWOverrideRedirect, &attributes);
    state.parent = root;
    state.topLevel = state.xid;
    SetFixedProperties(state);
    WriteTitle(state);
    SetIcon(state, state.icon);
    state.cursorDefined = false;
    SetSizeHints(state);
    CreateInputContext(state);
}

void X11Driver::WindowDestroyed(HWND window) {
    NativeState* state = Find(window);
    if (state == nullptr) return;
    connectionUsed = true;
    if (fallbackMove == window) EndFallbackMove();
    if (nativeMove == window) nativeMove = HWND{};
    if (pendingMove == window) pendingMove = HWND{};
    DropShared(*state);
    if (state->inputContext != nullptr) XDestroyIC(state->inputContext);
    if (state->xid != 0 && state->xid == focusWindow) focusWindow = 0;
    if (state->xid != 0) {
        NativeState* owner = FindX(state->owner);
        HandFocusToOwner(display, state->xid, root, state->parent, owner != nullptr && owner->accessory);
        XDestroyWindow(display, state->xid);
    }
    XFlush(display);
    *state = NativeState{};
    --windowsInUse;
    WatchActivations();
}

void X11Driver::WindowChanged(const NativeWindow& window) {
    NativeState* state = Find(window.window);
    if (state == nullptr) return;
    connectionUsed = true;
    state->enabled = window.enabled;
    if (state->xid == 0) {
        if (window.visible) CreateXWindow(*state, window);
        return;
    }
    state->surface = window.surface;
    state->modal = window.modal;
    ApplyGeometry(*state, window);
    if (std::strcmp(state->title, window.title) != 0) SetTitle(*state, window.title);
    if (state->topmost != window.topmost) ChangeTopmost(*state, window.topmost);
    if (window.visible && !state->mapped) Map(*state);
    else if (!window.visible && state->mapped) Unmap(*state);
    WatchActivations();
}

// Raised by the user (a press, or one on a window a modal dialog keeps
// disabled): the keyboard goes with it, asked of the window manager too,
// which may have put its focus elsewhere. A modal window brought forward by
// a press on the window it disables takes the focus as of now: the window
// manager gave that press's window the focus after the press (dwm,
// herbstluftwm, xmonad), and a focus dated at the press would lose to it.
void X11Driver::WindowRaised(HWND window) {
    NativeState* state = Find(window);
    if (state == nullptr || !state->mapped) return;
    connectionUsed = true;
    constexpr long kFromApplication = 1;
    XRaiseWindow(display, state->xid);
    state->activationAskedAt = NowMilliseconds();
    if (wmPresent && !state->unmanaged)
        SendToRoot(state->xid, atoms.netActiveWindow, kFromApplication, static_cast<long>(lastTime), 0, 0, 0);
    XSetInputFocus(display, state->xid, RevertToParent, state->modal ? CurrentTime : lastTime);
    constexpr int64_t kForwardedByPress = 300;
    if (state->modal && NowMilliseconds() - pressedAtMilliseconds < kForwardedByPress) {
        forwardedModal = state->xid;
        forwardedAt = NowMilliseconds();
    }
    XFlush(display);
}

void X11Driver::SetFixedProperties(NativeState& state) {
    SetClass(display, state.xid);
    SetClientIdentity(display, state.xid, atoms.netWmPid);
    Atom protocols[] = {atoms.wmDeleteWindow, atoms.wmTakeFocus};
    XSetWMProtocols(display, state.xid, protocols, 2);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, state.xid, &hints);
    Atom type = state.asksFrame ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
    XChangeProperty(display, state.xid, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    long motif[5] = {kMotifDecorationsFlag, 0, 0, 0, 0};
    if (state.asksFrame) {
        motif[0] = kMotifFunctionsFlag | kMotifDecorationsFlag;
        motif[1] = kMotifMove | kMotifClose;
        motif[2] = kMotifBorder | kMotifTitle | kMotifMenu;
    }
    XChangeProperty(display, state.xid, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    if (state.owner != 0) XSetTransientForHint(display, state.xid, state.owner);
}

void X11Driver::SetTitle(NativeState& state, const char* title) {
    std::strncpy(state.title, title, sizeof state.title - 1);
    WriteTitle(state);
}

void X11Driver::WriteTitle(NativeState& state) {
    int length = static_cast<int>(std::strlen(state.title));
    auto* bytes = reinterpret_cast<unsigned char*>(state.title);
    XChangeProperty(display, state.xid, atoms.netWmName, atoms.utf8String, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, state.xid, atoms.netWmIconName, atoms.utf8String, 8, PropModeReplace, bytes, length);
    // WM_NAME for the window managers that read only it: Latin-1 where the
    // title fits, compound text where it does not. Only the latter goes
    // through Xlib's conversion, which first loads its locale tables (a
    // tenth of what a start costs).
    char latin1[kMaxWindowText];
    XTextProperty property{};
    if (ToLatin1(state.title, latin1, sizeof latin1)) {
        property.value = reinterpret_cast<unsigned char*>(latin1);
        property.encoding = XA_STRING;
        property.format = 8;
        property.nitems = std::strlen(latin1);
        XSetWMName(display, state.xid, &property);
        XSetWMIconName(display, state.xid, &property);
        return;
    }
    char* list[] = {state.title};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMName(display, state.xid, &property);
        XSetWMIconName(display, state.xid, &property);
        XFree(property.value);
    }
}

// _NET_WM_ICON is width, height, then one ARGB word per pixel, each in a
// long as 32-bit properties are on the client side.
void X11Driver::SetIcon(NativeState& state, HICON icon) {
    int width = 0, height = 0;
    const Pixel* pixels = icon != HICON{} ? GetIconPixels(icon) : nullptr;
    if (pixels == nullptr || !GetIconSize(icon, &width, &height) || width <= 0 || height <= 0) return;
    std::vector<unsigned long> words(2 + static_cast<size_t>(width) * height);
    words[0] = static_cast<unsigned long>(width);
    words[1] = static_cast<unsigned long>(height);
    for (size_t i = 0; i + 2 < words.size(); ++i) words[i + 2] = pixels[i];
    XChangeProperty(display, state.xid, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(words.data()), static_cast<int>(words.size()));
}

// A themed cursor costs a start-up as much as its window (Xcursor looks up
// the theme and asks Xrender for its formats), and no one sees it until the
// pointer comes over the window: it is made then, on the pointer's first
// crossing or motion there (a window mapped under the pointer gets its
// crossing too).
void X11Driver::DefineCursorOnce(NativeState& state) {
    if (state.cursorDefined) return;
    state.cursorDefined = true;
    Cursor shape = FontCursor(display, state.cursor);
    if (shape != None) XDefineCursor(display, state.xid, shape);
}

// The program sets the size; the window manager may not change it, and
// keeps the position (static gravity: the window itself stays there).
void X11Driver::SetSizeHints(NativeState& state) {
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    hints.x = state.requested.x;
    hints.y = state.requested.y;
    hints.width = hints.min_width = hints.max_width = static_cast<int>(Extent(WidthOf(state.shown)));
    hints.height = hints.min_height = hints.max_height = static_cast<int>(Extent(HeightOf(state.shown)));
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(display, state.xid, &hints);
}

// Before mapping, the window's own _NET_WM_STATE says how it starts; once
// mapped, the window manager owns that property and is asked instead.
void X11Driver::SetInitialState(NativeState& state) {
    Atom wanted[6];
    int count = 0;
    if (state.accessory) {
        wanted[count++] = atoms.netWmStateSkipTaskbar;
        wanted[count++] = atoms.netWmStateSkipPager;
        wanted[count++] = atoms.netWmStateSticky;
        long allDesktops = 0xFFFFFFFF;
        XChangeProperty(display, state.xid, atoms.netWmDesktop, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&allDesktops), 1);
    }
    if (state.topmost) wanted[count++] = atoms.netWmStateAbove;
    long layer = state.topmost ? kWinLayerAboveDock : kWinLayerNormal;
    XChangeProperty(display, state.xid, atoms.winLayer, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&layer), 1);
    if (state.modal) wanted[count++] = atoms.netWmStateModal;
    if (state.urgent) wanted[count++] = atoms.netWmStateDemandsAttention;
    XChangeProperty(display, state.xid, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(wanted), count);
}

void X11Driver::ChangeTopmost(NativeState& state, bool topmost) {
    state.topmost = topmost;
    if (!state.mapped) return;
    constexpr long kRemove = 0, kAdd = 1, kFromApplication = 1;
    if (!state.unmanaged) {
        SendToRoot(state.xid, atoms.netWmState, topmost ? kAdd : kRemove, static_cast<long>(atoms.netWmStateAbove), 0,
                   kFromApplication, 0);
        SendToRoot(state.xid, atoms.winLayer, topmost ? kWinLayerAboveDock : kWinLayerNormal, 0, 0, 0, 0);
    }
    if (topmost) XRaiseWindow(display, state.xid);
    XFlush(display);
}

// Without a window manager that keeps a layer above the others, or where
// none handles the window, a topmost window lifts itself whenever something
// covers it: its frame where a window manager framed it (i3 has no above
// layer and leaves its frames' stacking to whoever asks), since the window
// only rises within the frame.
void X11Driver::KeepAbove(NativeState& state) {
    if (!state.topmost || !state.mapped || (wmAbove && !state.unmanaged)) return;
    int64_t now = NowMilliseconds();
    if (now - state.lastRaise < kRaiseInterval && now >= state.lastRaise) return;
    state.lastRaise = now;
    if (state.unmanaged && !CoveredByOthers(state)) return;
    XRaiseWindow(display, state.topLevel != 0 ? state.topLevel : state.xid);
    if (state.unmanaged) RaiseOwned(state);
}

// Whether a shown window that is not one of ours lies over part of the
// window: our own dialogs in front of it are where they belong.
bool X11Driver::CoveredByOthers(NativeState& state) {
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return true;
    RECT own{state.requested.x, state.requested.y, static_cast<int16_t>(state.requested.x + WidthOf(state.shown)),
             static_cast<int16_t>(state.requested.y + HeightOf(state.shown))};
    bool above = false, covered = false;
    for (unsigned int i = 0; i < count && !covered; ++i) {  // bottom to top
        if (children[i] == state.xid) above = true;
        if (!above || children[i] == state.xid || IsOurs(children[i])) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class == InputOnly)
            continue;
        int right = attributes.x + attributes.width + 2 * attributes.border_width;
        int bottom = attributes.y + attributes.height + 2 * attributes.border_width;
        covered = attributes.x < own.right && right > own.left && attributes.y < own.bottom && bottom > own.top;
    }
    if (children != nullptr) XFree(children);
    return covered;
}

bool X11Driver::IsOurs(::Window topLevel) {
    for (const NativeState& other : windows)
        if (other.used && (other.xid == topLevel || other.topLevel == topLevel)) return true;
    return false;
}

// After an unmanaged window rose, the dialogs it owns are asked up again in
// front of it, in the order they were opened. The window manager carries
// that out for the windows it handles, or not (bspwm leaves its stacking as
// it is); a window manager's frame of one is raised directly.
void X11Driver::RaiseOwned(NativeState& state) {
    ::Window owners[kMaxNativeWindows] = {state.xid};
    int count = 1;
    for (int at = 0; at < count; ++at)
        for (const NativeState& other : windows) {
            if (!other.used || !other.viewable || other.xid == 0 || other.owner != owners[at]) continue;
            XRaiseWindow(display, other.topLevel != 0 ? other.topLevel : other.xid);
            if (count < kMaxNativeWindows) owners[count++] = other.xid;
        }
}

// A window's dialogs stay in front of it, as the window layer stacks them
// and as window managers keep a window's transients. No window manager
// does that for an unmanaged window, which cannot raise a window the window
// manager handles either (the request goes to the window manager, which
// may ignore it): as a dialog it owns maps, it goes just below it (its
// frame, or itself). False when it owns none shown.
bool X11Driver::StackBelowOwned(NativeState& state) {
    for (const NativeState& other : windows) {
        if (!other.used || !other.viewable || other.xid == 0 || other.owner != state.xid) continue;
        XWindowChanges changes{};
        changes.sibling = other.topLevel != 0 ? other.topLevel : other.xid;
        changes.stack_mode = Below;
        XConfigureWindow(display, state.xid, CWSibling | CWStackMode, &changes);
        return true;
    }
    return false;
}

// The window's ancestor among the root's children, walked up from the
// window (a window manager may nest its frame in others of its own).
::Window X11Driver::TopLevelOf(::Window xid) {
    constexpr int kMostNesting = 8;
    ::Window at = xid;
    for (int level = 0; level < kMostNesting; ++level) {
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &rootReturn, &parent, &children, &count)) return xid;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return at;
        at = parent;
    }
    return xid;
}

void X11Driver::ApplyGeometry(NativeState& state, const NativeWindow& window) {
    RECT shown = ShownPart(window, state.decorated);
    bool resized = WidthOf(shown) != WidthOf(state.shown) || HeightOf(shown) != HeightOf(state.shown);
    state.rect = window.rect;
    state.shown = shown;
    POINT at = RootOrigin(window.rect, shown);
    bool moved = at.x != state.requested.x || at.y != state.requested.y;
    if (!resized && !moved) return;
    state.requested = at;
    state.placing = false;
    state.requestSerial = NextRequest(display);
    XMoveResizeWindow(display, state.xid, at.x, at.y, Extent(WidthOf(shown)), Extent(HeightOf(shown)));
    if (resized) {
        DropShared(state);
        SetSizeHints(state);
    }
}

// A modal window (an alarm's box) needs the user: it is marked as needing
// attention, which window managers that keep new windows from the focus
// show, and it takes the focus itself when one of ours had it.
void X11Driver::Map(NativeState& state) {
    ReadWindowManagerSupport();
    MapAsSupported(state);
}

// Map with the window manager's support as it was last read.
void X11Driver::MapAsSupported(NativeState& state) {
    if (state.modal) {
        state.takeFocus = HaveFocus();
        SetUrgency(state, true);
    }
    SetInitialState(state);
    SetSizeHints(state);
    XMapRaised(display, state.xid);
    XFlush(display);
    state.mapped = true;
    state.mapAskedAt = NowMilliseconds();
    mapsPending = true;
    state.mapRetries = 0;
}

// A window manager that is still starting when we ask for a window to be
// shown can lose the request (openbox, now and then): the window then stays
// unmapped, unparented, and nothing on the screen. Asked again after a while;
// a window that was shown once, or that the window manager has taken into a
// frame, is its business from then on.
constexpr int64_t kMapRetryAfter = 1000;
constexpr int kMapRetries = 10;

int64_t X11Driver::MapRetryDue() {
    if (!mapsPending) return -1;
    int64_t due = -1;
    for (const NativeState& state : windows)
        if (state.used && state.mapAskedAt >= 0 && (due < 0 || state.mapAskedAt + kMapRetryAfter < due))
            due = state.mapAskedAt + kMapRetryAfter;
    mapsPending = due >= 0;
    return due;
}

void X11Driver::RetryLostMaps() {
    connectionUsed = true;
    int64_t now = NowMilliseconds();
    for (NativeState& state : windows) {
        if (!state.used || state.mapAskedAt < 0 || now < state.mapAskedAt + kMapRetryAfter) continue;
        bool lost = state.mapped && !state.viewable && state.parent == root && state.mapRetries < kMapRetries;
        state.mapAskedAt = lost ? now : -1;
        if (!lost) continue;
        mapsPending = true;
        ++state.mapRetries;
        XMapRaised(display, state.xid);
    }
    XFlush(display);
}

void X11Driver::Mapped(NativeState& state) {
    state.viewable = true;
    state.activationAskedAt = NowMilliseconds();
    state.mapAskedAt = -1;
    state.placing = true;
    if (CheckFramed(state)) return;
    NativeState* owner = FindX(state.owner);
    bool overUnmanaged = owner != nullptr && owner->unmanaged;
    if (overUnmanaged) StackBelowOwned(*owner);
    // Shown elsewhere than asked: where the window and the window manager's
    // frame round it fit on the screen at the asked place, that place is
    // asked once more (a window manager may put its frame there instead, as
    // i3 does, or place new windows itself); what it keeps then is its
    // choice. One that would not fit was moved onto the screen: that place
    // is the window manager's at once, and reported now, as it may have been
    // told only while the window was not yet shown. A configure that comes
    // later may end the user's first move of the frame, and is never
    // answered with a move back.
    InputEvent placed;
    if (FitsWhereAsked(state)) {
        state.requestSerial = NextRequest(display);
        XMoveWindow(display, state.xid, state.requested.x, state.requested.y);
    } else if (Placed(state, RootPosition(state), &placed)) {
        Queue(placed);
    }
    if (state.takeFocus) TakeFocusAtMap(state, state.unmanaged || overUnmanaged);
}

// Where an unmanaged window is involved (this one, or its owner), the
// window manager's own focus changes never saw our input and may be dated
// later than it: the focus is taken as of now.
void X11Driver::TakeFocusAtMap(NativeState& state, bool unmanagedInvolved) {
    state.takeFocus = false;
    Time time = unmanagedInvolved ? CurrentTime : lastTime;
    XSetInputFocus(display, state.xid, RevertToParent, time);
    state.focusTakenAt = unmanagedInvolved ? NowMilliseconds() : -1;
    if (wmPresent && !state.unmanaged) {
        constexpr long kFromApplication = 1;
        SendToRoot(state.xid, atoms.netActiveWindow, kFromApplication, static_cast<long>(time), 0, 0, 0);
    }
}

bool X11Driver::FitsWhereAsked(NativeState& state) {
    POINT at = RootPosition(state);
    if (at.x == state.requested.x && at.y == state.requested.y) return false;
    ::Window frame = state.topLevel != 0 ? state.topLevel : state.xid;
    ::Window rootReturn = 0, child = 0;
    int frameX = 0, frameY = 0, ignoredX = 0, ignoredY = 0;
    unsigned int width = 0, height = 0, border = 0, depthReturn = 0;
    if (!XGetGeometry(display, frame, &rootReturn, &ignoredX, &ignoredY, &width, &height, &border, &depthReturn) ||
        !XTranslateCoordinates(display, frame, root, 0, 0, &frameX, &frameY, &child))
        return true;
    int left = state.requested.x - (at.x - frameX);
    int top = state.requested.y - (at.y - frameY);
    int right = left + static_cast<int>(width + 2 * border);
    int bottom = top + static_cast<int>(height + 2 * border);
    return left >= 0 && top >= 0 && right <= ScreenWidth() && bottom <= ScreenHeight();
}

bool X11Driver::HaveFocus() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return FindX(focus) != nullptr;
}

void X11Driver::SetUrgency(NativeState& state, bool urgent) {
    state.urgent = urgent;
    XWMHints hints{};
    hints.flags = InputHint | StateHint | (urgent ? XUrgencyHint : 0);
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, state.xid, &hints);
    if (!urgent && state.mapped) {
        constexpr long kRemove = 0, kFromApplication = 1;
        SendToRoot(state.xid, atoms.netWmState, kRemove, static_cast<long>(atoms.netWmStateDemandsAttention), 0,
                   kFromApplication, 0);
    }
}

void X11Driver::Unmap(NativeState& state) {
    NativeState* owner = FindX(state.owner);
    HandFocusToOwner(display, state.xid, root, state.parent, owner != nullptr && owner->accessory);
    XWithdrawWindow(display, state.xid, screen);
    XFlush(display);
    state.mapped = false;
    state.mapAskedAt = -1;
}

void X11Driver::SendToRoot(::Window about, Atom type, long a, long b, long c, long d, long e) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    long data[5] = {a, b, c, d, e};
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace platform::x11
