// Input: X key events become virtual-key codes and the characters the
// keyboard layout types (through the input method, so dead keys, compose
// and non-Latin layouts work), buttons and motion become pointer events in
// root coordinates, buttons 4 and 5 the wheel. A press on one of our
// windows gives it the keyboard focus, as ICCCM lets a client with the
// input hint do. Double clicks are the window layer's business.
#include <cstring>

#include "platform/display/x11/x11_driver.h"
#include "platform/utf8.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace platform::x11 {
namespace {

constexpr UINT kVirtualNumpad0 = 0x60;

struct KeyName {
    KeySym symbol;
    UINT virtualKey;
};

const KeyName kKeyNames[] = {
    {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},  {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},       {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},       {XK_End, VK_END},           {XK_Home, VK_HOME},         {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},           {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},         {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},   {XK_KP_Prior, VK_PRIOR},    {XK_KP_Next, VK_NEXT},      {XK_KP_End, VK_END},
    {XK_KP_Home, VK_HOME},    {XK_KP_Left, VK_LEFT},      {XK_KP_Up, VK_UP},          {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},    {XK_KP_Insert, VK_INSERT},  {XK_KP_Delete, VK_DELETE},  {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},   {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},      {XK_Meta_L, VK_MENU},       {XK_Meta_R, VK_MENU},       {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},     {XK_Print, 0x2C},           {XK_Super_L, 0x5B},         {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},          {XK_KP_Multiply, 0x6A},     {XK_KP_Add, 0x6B},          {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},    {XK_KP_Divide, 0x6F},       {XK_Num_Lock, 0x90},        {XK_Scroll_Lock, 0x91},
    {XK_semicolon, 0xBA},     {XK_equal, 0xBB},           {XK_comma, 0xBC},           {XK_minus, 0xBD},
    {XK_period, 0xBE},        {XK_slash, 0xBF},           {XK_grave, 0xC0},           {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},     {XK_bracketright, 0xDD},    {XK_apostrophe, 0xDE},
};

UINT VirtualKeyOf(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<UINT>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<UINT>(symbol);
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<UINT>(symbol);
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9) return kVirtualNumpad0 + static_cast<UINT>(symbol - XK_KP_0);
    if (symbol >= XK_F1 && symbol <= XK_F24) return VK_F1 + static_cast<UINT>(symbol - XK_F1);
    for (const KeyName& name : kKeyNames)
        if (name.symbol == symbol) return name.virtualKey;
    return 0;
}

// The key's code as the first layout has it; a key that types a letter of
// another script there (a Cyrillic layout) takes its code from a Latin
// layout of the other groups, where there is one.
UINT VirtualKeyOfKey(::Display* display, XKeyEvent& key) {
    UINT virtualKey = VirtualKeyOf(XLookupKeysym(&key, 0));
    for (unsigned int group = 0; virtualKey == 0 && group < 4; ++group)
        virtualKey = VirtualKeyOf(XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), group, 0));
    return virtualKey;
}

// The keys of keysym page 0xFF (function, cursor and keypad keys, the
// modifiers) type the same with or without an input method, so an F1 that
// comes before it is open does not wait for it; the compose key and the
// input method's own keys there (0xFF20 to 0xFF3F) do need it, as does
// every key of the other pages (letters, dead keys).
bool NeedsInputMethod(KeySym symbol) {
    bool functionPage = symbol >= 0xFF00 && symbol <= 0xFFFF;
    bool inputMethodKey = symbol >= 0xFF20 && symbol <= 0xFF3F;
    return !functionPage || inputMethodKey;
}

}  // namespace

void X11Driver::CreateInputContext(NativeState& state) {
    if (inputMethod == nullptr || state.inputContext != nullptr || state.xid == 0) return;
    state.inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                                   state.xid, XNFocusWindow, state.xid, nullptr);
    if (state.inputContext == nullptr) return;
    long filterEvents = 0;
    XGetICValues(state.inputContext, XNFilterEvents, &filterEvents, nullptr);
    XWindowAttributes attributes;
    if (filterEvents != 0 && XGetWindowAttributes(display, state.xid, &attributes))
        XSelectInput(display, state.xid, attributes.your_event_mask | filterEvents);
}

void X11Driver::FillModifiers(unsigned int state, InputEvent* event) {
    event->shift = (state & ShiftMask) != 0;
    event->control = (state & ControlMask) != 0;
    event->alt = (state & Mod1Mask) != 0;
}

bool X11Driver::TranslateKey(XKeyEvent& key, InputEvent* event) {
    NativeState* state = FindX(key.window);
    if (state == nullptr) return false;
    if (!inputMethodTried && NeedsInputMethod(XLookupKeysym(&key, 0))) {
        EnsureInputMethod();
        // The key came before the input method was there: it goes through
        // it now, as it would have on arrival (a dead key starts its sequence).
        XEvent arrived{};
        arrived.xkey = key;
        if (XFilterEvent(&arrived, None)) return false;
    }
    bool down = key.type == KeyPress;
    lastTime = key.time;
    if (down) forwardedModal = 0;  // the user has gone on: see TakenBack
    event->kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event->virtualKey = VirtualKeyOfKey(display, key);
    event->x = key.x_root;
    event->y = key.y_root;
    event->atMilliseconds = LocalTime(key.time);
    FillModifiers(key.state, event);
    if (down) KeyText(key, state, event);
    if (down && event->virtualKey == VK_ESCAPE && fallbackMove != HWND{}) EndFallbackMove();
    return event->virtualKey != 0 || event->text[0] != '\0';
}

// The characters of a press. One character rides on the event itself; an
// input method that commits several at once gets a press and release for
// each of the others.
void X11Driver::KeyText(XKeyEvent& key, NativeState* state, InputEvent* event) {
    char buffer[64];
    KeySym symbol = NoSymbol;
    int length = 0;
    if (state->inputContext != nullptr) {
        Status status = 0;
        length = Xutf8LookupString(state->inputContext, &key, buffer, sizeof buffer - 1, &symbol, &status);
        if (status != XLookupChars && status != XLookupBoth) length = 0;
    } else {
        length = XLookupString(&key, buffer, sizeof buffer - 1, &symbol, nullptr);
        auto latin1 = static_cast<unsigned char>(buffer[0]);
        if (length == 1 && latin1 >= 0x80) {  // XLookupString types Latin-1
            buffer[0] = static_cast<char>(0xC0 | (latin1 >> 6));
            buffer[1] = static_cast<char>(0x80 | (latin1 & 0x3F));
            length = 2;
        }
    }
    if (length <= 0 || buffer[0] == 0x7F) return;  // Delete types nothing
    buffer[length] = '\0';
    size_t first = Utf8CharacterBytes(buffer, static_cast<size_t>(length));
    if (first == 0 || first >= static_cast<size_t>(kEventTextSize)) return;
    std::memcpy(event->text, buffer, first);
    for (size_t at = first; at < static_cast<size_t>(length);) {
        size_t bytes = Utf8CharacterBytes(buffer + at, static_cast<size_t>(length) - at);
        if (bytes == 0 || bytes >= static_cast<size_t>(kEventTextSize)) break;
        InputEvent more = *event;
        more.virtualKey = 0;
        std::memset(more.text, 0, sizeof more.text);
        std::memcpy(more.text, buffer + at, bytes);
        Queue(more);
        more.kind = InputEvent::Kind::KeyUp;
        Queue(more);
        at += bytes;
    }
}

// A press ends the window manager's placing and takes the focus (a
// disabled window leaves it where the window layer puts it; a move still
// under way was ended before it: see TakeArrived).
void X11Driver::OnPress(NativeState& state, const XButtonEvent& button) {
    state.placing = false;
    pressedAt = POINT{static_cast<int16_t>(button.x_root), static_cast<int16_t>(button.y_root)};
    pressedAtMilliseconds = NowMilliseconds();
    forwardedModal = 0;  // the user has gone on: see TakenBack
    if (state.unmanaged) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (FindX(focus) == nullptr) focusBeforePress = focus;
    }
    if (state.enabled) XSetInputFocus(display, state.xid, RevertToParent, button.time);
}

// A window manager never sees the keyboard go to a window it does not
// handle, and a click on the window it thinks has it gives it nothing
// (dwm, bspwm, fvwm, awesome): the keyboard would stay with the clock. So
// an unmanaged window that took it at a press gives it back to the window
// that had it once the pointer leaves with no button held and no move of
// ours under way; a dialog it opened meanwhile has taken it already.
void X11Driver::HandFocusBack(NativeState& state, unsigned int buttons) {
    ::Window back = focusBeforePress;
    if (!state.unmanaged || back == 0 || (buttons & Button1Mask) != 0 || fallbackMove != HWND{}) return;
    focusBeforePress = 0;
    if (focusWindow != state.xid) return;
    XWindowAttributes attributes;
    bool shown = back == PointerRoot || (back != None && XGetWindowAttributes(display, back, &attributes) &&
                                         attributes.map_state == IsViewable);
    XSetInputFocus(display, shown ? back : PointerRoot, RevertToPointerRoot, CurrentTime);
}

bool X11Driver::TranslateButton(XButtonEvent& button, InputEvent* event) {
    NativeState* state = FindX(button.window);
    if (state == nullptr) return false;
    bool down = button.type == ButtonPress;
    lastTime = button.time;
    event->x = button.x_root;
    event->y = button.y_root;
    KeepInShown(*state, button.x, button.y, &event->x, &event->y);
    event->atMilliseconds = LocalTime(button.time);
    FillModifiers(button.state, event);
    if (down) OnPress(*state, button);
    if (button.button == Button4 || button.button == Button5) {
        if (!down) return false;
        event->kind = InputEvent::Kind::Wheel;
        event->wheelSteps = button.button == Button4 ? 1 : -1;
        return true;
    }
    if (button.button < Button1 || button.button > Button3) return false;
    event->kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    event->button = static_cast<int>(button.button);
    if (!down) releasedAtMilliseconds = NowMilliseconds();
    if (!down && button.button == Button1) {
        pendingMove = HWND{};  // a click on the caption, not a drag
        if (fallbackMove != HWND{}) EndFallbackMove();
        if (nativeMove == state->handle) CancelNativeMove(*state);
    }
    return true;
}

// A window manager may make a window larger than its surface (i3 gives
// floating windows a least size): a press or motion in the part beyond is
// taken at the nearest point of the surface, so it acts on the caption.
void X11Driver::KeepInShown(const NativeState& state, int windowX, int windowY, int* rootX, int* rootY) {
    int width = state.shown.right - state.shown.left;
    int height = state.shown.bottom - state.shown.top;
    bool inWindow = windowX >= 0 && windowY >= 0 && windowX < state.actualWidth && windowY < state.actualHeight;
    if (!inWindow) return;  // a grab's pointer outside the window stays where it is
    if (windowX >= width && width > 0) *rootX -= windowX - (width - 1);
    if (windowY >= height && height > 0) *rootY -= windowY - (height - 1);
}

// Motion that the server has already queued behind this one replaces it:
// the window layer needs only where the pointer is now.
bool X11Driver::TranslateMotion(XMotionEvent& motion, InputEvent* event) {
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type != MotionNotify || next.xmotion.window != motion.window) break;
        XNextEvent(display, &next);
        motion = next.xmotion;
    }
    NativeState* state = FindX(motion.window);
    if (state == nullptr) return false;
    if (pendingMove != HWND{}) FollowPendingMove(motion.x_root, motion.y_root, motion.state, motion.time);
    event->kind = InputEvent::Kind::MouseMove;
    event->x = motion.x_root;
    event->y = motion.y_root;
    KeepInShown(*state, motion.x, motion.y, &event->x, &event->y);
    event->atMilliseconds = LocalTime(motion.time);
    FillModifiers(motion.state, event);
    return true;
}

// The input method follows the focus. The focus coming back when a
// window manager's grab ends is also the end of its move.
bool X11Driver::TranslateFocus(XFocusChangeEvent& focus, InputEvent* event) {
    NativeState* state = FindX(focus.window);
    if (state == nullptr) return false;
    if (focus.type == FocusIn) {
        inputMethodWanted = true;
        focusWindow = focus.window;
        if (focus.window == forwardedModal) forwardedAt = NowMilliseconds();
    } else if (focus.window == focusWindow) {
        focusWindow = 0;
    }
    if (focus.type == FocusOut && focus.mode == NotifyNormal) KeepFocusTaken(*state);
    if (focus.type == FocusOut && focus.mode == NotifyNormal && focus.detail != NotifyInferior &&
        focus.window == forwardedModal)
        TakenBack(*state);
    if (focus.type == FocusIn && state->urgent) SetUrgency(*state, false);
    if (state->inputContext != nullptr) {
        if (focus.type == FocusIn) XSetICFocus(state->inputContext);
        else XUnsetICFocus(state->inputContext);
    }
    if (focus.type == FocusIn && focus.mode == NotifyUngrab && nativeMove == state->handle)
        return FinishNativeMove(*state, event);
    bool given = focus.type == FocusIn && (focus.mode == NotifyNormal || focus.mode == NotifyWhileGrabbed) &&
                 focus.detail != NotifyPointer && focus.detail != NotifyInferior;
    if (given && ReportActivation(*state, event)) return true;
    return given && FocusGiven(*state, event);
}

// The desktop made a window of ours active that we did not ask to be, while
// the window it is shown over is disabled. A window manager that answers a
// press on a window a modal dialog keeps disabled by activating the dialog
// may keep the press for itself (XWayland under weston and mutter): all we
// hear of it is the dialog's activation, as the focus coming to it,
// WM_TAKE_FOCUS, or _NET_ACTIVE_WINDOW set again, one or more of them. The
// window layer hears where the pointer is then, and judges.
constexpr int64_t kOurOwnActivation = 1000;

bool X11Driver::ReportActivation(NativeState& state, InputEvent* event) {
    NativeState* owner = state.owner != 0 ? FindX(state.owner) : nullptr;
    if (owner == nullptr || owner->enabled || !state.enabled || !state.viewable) return false;
    int64_t now = NowMilliseconds();
    if (state.activationAskedAt >= 0 && now - state.activationAskedAt < kOurOwnActivation) return false;
    ::Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons)) return false;
    InputEvent activated;
    activated.kind = InputEvent::Kind::Activated;
    activated.window = state.handle;
    activated.x = rootX;
    activated.y = rootY;
    activated.atMilliseconds = now;
    // The pointer is judged against the two windows' real places: weston
    // tells a window nothing of a move of its frame.
    InputEvent moved[2];
    int moves = 0;
    if (Placed(state, RootPosition(state), &moved[moves])) ++moves;
    if (Placed(*owner, RootPosition(*owner), &moved[moves])) ++moves;
    *event = moves > 0 ? moved[0] : activated;
    if (moves == 2) Queue(moved[1]);
    if (moves > 0) Queue(activated);
    return true;
}

bool X11Driver::TranslateRootProperty(const XPropertyEvent& property, InputEvent* event) {
    if (property.atom != atoms.netActiveWindow || property.state != PropertyNewValue) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window active = 0;
    if (XGetWindowProperty(display, root, atoms.netActiveWindow, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        active = static_cast<::Window>(reinterpret_cast<const unsigned long*>(data)[0]);
    if (data != nullptr) XFree(data);
    NativeState* state = active != 0 ? FindX(active) : nullptr;
    return state != nullptr && ReportActivation(*state, event);
}

// The root's properties are watched only while a window of ours is shown
// over one it keeps disabled: watching them always would wake us for every
// change of the desktop.
void X11Driver::WatchActivations() {
    bool wanted = false;
    for (NativeState& state : windows) {
        NativeState* owner = state.used && state.mapped && state.enabled && state.owner != 0 ? FindX(state.owner)
                                                                                             : nullptr;
        if (owner != nullptr && !owner->enabled) wanted = true;
    }
    if (wanted == watchingActivations) return;
    watchingActivations = wanted;
    connectionUsed = true;
    XSelectInput(display, root, wanted ? PropertyChangeMask : NoEventMask);
}

// A window manager that takes the keyboard from a modal window after a
// press brought it forward (to the disabled window under the pointer, or to
// the window it last focused itself) keeps the focus on the window under
// the pointer, whoever asks (xmonad, and dwm, whose focus follows the
// pointer): the pointer is moved into the modal window then, once a press,
// which is what has the window manager focus it. That answer to the press
// comes whenever the window manager gets to it (late on a busy machine), so
// it is waited for until the user does anything else: a press or a key of
// ours ends the wait (see OnPress, TranslateKey), and so does the pointer
// leaving the disabled window, where the user has gone on to another. A
// focus taken long after, with the user idle all the while, is another
// program's doing, not the answer to the press: the wait has a far bound,
// counted from when the modal window's own focus came.
constexpr int64_t kTakenBackWithin = 5000;

void X11Driver::TakenBack(NativeState& modal) {
    if (modal.xid != forwardedModal || !modal.viewable || NowMilliseconds() - forwardedAt >= kTakenBackWithin) return;
    forwardedModal = 0;
    NativeState* owner = FindX(modal.owner);
    ::Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = -1, y = -1;
    unsigned int buttons = 0;
    if (owner == nullptr ||
        !XQueryPointer(display, owner->xid, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons) || x < 0 || y < 0 ||
        x >= owner->actualWidth || y >= owner->actualHeight)
        return;
    XWarpPointer(display, None, modal.xid, 0, 0, 0, 0, modal.actualWidth / 2, modal.actualHeight / 2);
    modal.activationAskedAt = NowMilliseconds();
    XFlush(display);
}

// The window manager gave one of our windows the keyboard: the window layer
// hears of it, and hands the keyboard on from a disabled window.
bool X11Driver::FocusGiven(NativeState& state, InputEvent* event) {
    NativeState* modal = FindX(forwardedModal);
    int64_t now = NowMilliseconds();
    if (!state.enabled && modal != nullptr && modal->owner == state.xid) TakenBack(*modal);
    event->kind = InputEvent::Kind::FocusGiven;
    event->window = state.handle;
    event->atMilliseconds = now;
    return true;
}

// A window shown over an unmanaged owner takes the focus itself, and some
// window managers (fvwm) then give it at once to the window they last
// focused, which they never saw lose it: taken back, once, when that comes
// within half a second and the focus is not on another of ours.
void X11Driver::KeepFocusTaken(NativeState& state) {
    constexpr int64_t kAtOnce = 500;
    int64_t taken = state.focusTakenAt;
    state.focusTakenAt = -1;
    if (taken < 0 || NowMilliseconds() - taken > kAtOnce || HaveFocus()) return;
    XSetInputFocus(display, state.xid, RevertToParent, CurrentTime);
    state.activationAskedAt = NowMilliseconds();
}

// WM_DELETE_WINDOW is the window manager's close button: the window layer
// treats it as Close on the system menu. WM_TAKE_FOCUS hands us the focus;
// a disabled window does not take it, and the window layer hands it on to
// the window that keeps it disabled (dwm and xmonad send it to the window
// under a press, after the press, and a focus taken there would win).
bool X11Driver::TranslateClientMessage(XClientMessageEvent& message, InputEvent* event) {
    NativeState* state = FindX(message.window);
    if (state == nullptr || message.message_type != atoms.wmProtocols) return false;
    Atom protocol = static_cast<Atom>(message.data.l[0]);
    Time time = static_cast<Time>(message.data.l[1]);
    if (protocol == atoms.wmTakeFocus) {
        if (state->enabled) {
            XSetInputFocus(display, state->xid, RevertToParent, time);
            return ReportActivation(*state, event);
        }
        return FocusGiven(*state, event);
    }
    if (protocol != atoms.wmDeleteWindow) return false;
    event->kind = InputEvent::Kind::CloseRequest;
    event->window = state->handle;
    event->atMilliseconds = NowMilliseconds();
    return true;
}

}  // namespace platform::x11
