// Input: focus, activation and capture, and the translation of the display
// driver's events into the classic mouse and keyboard messages, with hit
// testing, double clicks and the caption move.
#include <cstdlib>
#include <cstring>

#include "platform/metrics.h"
#include "platform/user/dialog_state.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

// Read and changed through Input(). A handle in it may outlive its window, so readers pass it
// through Lookup before trusting it.
InputState inputState;

constexpr UINT kDoubleClickMilliseconds = 500;
// Allowed on each side of the first press, so the box that GetSystemMetrics reports is twice this,
// 8 pixels wide.
constexpr int kDoubleClickDistance = 4;

// The press that the next one is compared with. Releases leave it alone, and ForgetWindowInput
// resets it when its window goes, so a new window given the same handle cannot finish an old
// double click.
struct LastPress {
    HWND window{};
    int button = 0;
    int x = 0;
    int y = 0;
    // Far enough in the past that a first press near time 0 is not within 500 ms of it.
    int64_t at = -1000000;
    bool wasDouble = false;
} lastPress;

// An MSG has no room for the text a key produced, so the latest key-down's text waits here until
// TranslateMessage asks for it. There is one slot: the next key-down replaces it.
struct RememberedKey {
    UINT message = 0;
    WPARAM key = 0;
    DWORD time = 0;
    char text[kEventTextSize] = {};
} rememberedKey;

// Climbs from the window to its top-level window and stops there, so a disabled parent blocks its
// children but a disabled owner does not block the windows it owns.
bool CanTakeInput(HWND handle) {
    for (Window* window = Lookup(handle); window != nullptr;
         window = IsTopLevel(*window) ? nullptr : Lookup(window->parent))
        if (!window->enabled) return false;
    // A handle that names no window skips the loop, and must be refused here.
    return Lookup(handle) != nullptr;
}

// The right and bottom edges are outside: a window at x 10 that is 20 wide holds 10 to 29, so
// neighbours never share a pixel.
bool ContainsPoint(const Window& window, POINT point) {
    POINT origin = ScreenOrigin(window);
    return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + window.rect.right - window.rect.left &&
           point.y < origin.y + window.rect.bottom - window.rect.top;
}

// Three quick presses give single, double, single: the second sets wasDouble, which stops the
// third from pairing with it. The third is stored as single, so a fourth can be double again.
bool IsDoubleClick(HWND target, const InputEvent& event) {
    return !lastPress.wasDouble && lastPress.window == target && lastPress.button == event.button &&
           event.atMilliseconds - lastPress.at <= kDoubleClickMilliseconds &&
           std::abs(event.x - lastPress.x) <= kDoubleClickDistance &&
           std::abs(event.y - lastPress.y) <= kDoubleClickDistance;
}

// Without CS_DBLCLKS the second press stays an ordinary one, and is recorded as such.
bool HasDoubleClicks(HWND handle) {
    Window* window = Lookup(handle);
    WindowClass* windowClass = window != nullptr ? ClassOf(*window) : nullptr;
    return windowClass != nullptr && (windowClass->info.style & CS_DBLCLKS) != 0;
}

// Holds Shift and Control alone. Alt has no bit here, and the held buttons are not reported.
WPARAM KeyState(const InputEvent& event) {
    WPARAM state = 0;
    if (event.shift) state |= MK_SHIFT;
    if (event.control) state |= MK_CONTROL;
    return state;
}

// Relies on the standard numbering, where each button's release is its press plus 1 and its double
// click plus 2: WM_LBUTTONDOWN 0x0201, up 0x0202, double 0x0203. The non-client messages follow
// the same pattern.
UINT ButtonMessage(int button, bool down, bool isDouble, bool client) {
    UINT base = button == 3 ? (client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN)
                            : (client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN);
    // Ignores the client flag, so the caller has to drop middle presses on the frame beforehand.
    if (button == 2) base = WM_MBUTTONDOWN;
    if (!down) return base + 1;
    return isDouble ? base + 2 : base;
}

// The position in lParam is relative to the client area, while the message's own point stays in
// screen coordinates. Under capture the pointer may be left of or above the window: -5 travels as
// 0xFFFB, so a receiver must read each half as signed.
MSG ClientMessage(HWND target, UINT message, const InputEvent& event, WPARAM wParam) {
    POINT point{static_cast<int16_t>(event.x), static_cast<int16_t>(event.y)};
    POINT screen = point;
    ScreenToClient(target, &point);
    return MSG{target,
               message,
               wParam,
               MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)),
               static_cast<DWORD>(event.atMilliseconds),
               screen};
}

// Frame messages keep screen coordinates in lParam too, and carry the hit code in wParam where
// client messages carry the key state.
MSG NonClientMessage(HWND target, UINT message, const InputEvent& event, LRESULT hit) {
    POINT screen{static_cast<int16_t>(event.x), static_cast<int16_t>(event.y)};
    return MSG{target,
               message,
               static_cast<WPARAM>(hit),
               MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y)),
               static_cast<DWORD>(event.atMilliseconds),
               screen};
}

// Our own caption move: the window follows the pointer until the button
// is released; Escape puts it back.
bool SteerMove(const InputEvent& event) {
    InputState& input = Input();
    Window* window = Lookup(input.moving);
    // The window went away during the move. False lets the event be translated in the ordinary
    // way.
    if (window == nullptr) {
        input.moving = HWND{};
        return false;
    }
    // Measured from where the move began, not from the last event, so skipped motion adds no
    // error. A window at 100 pressed at 130 stands at 120 once the pointer reaches 150.
    int x = input.moveStartRect.left + event.x - input.moveStart.x;
    int y = input.moveStartRect.top + event.y - input.moveStart.y;
    if (event.kind == InputEvent::Kind::KeyDown && event.virtualKey == VK_ESCAPE) {
        EndCaptionMove(input.moving, input.moveStartRect.left, input.moveStartRect.top, false);
    } else if (event.kind == InputEvent::Kind::ButtonUp && event.button == 1) {
        EndCaptionMove(input.moving, x, y, true);
    } else if (event.kind == InputEvent::Kind::MouseMove) {
        // The size is taken before the rectangle is overwritten, so the move keeps it.
        int width = window->rect.right - window->rect.left;
        int height = window->rect.bottom - window->rect.top;
        window->rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                            static_cast<int16_t>(y + height)};
        NotifyDriver(input.moving);
    }
    // The event is used up even if it did nothing: other keys and buttons reach no window during a
    // move.
    return true;
}

// The capture window gets the mouse wherever the pointer is. A capture whose window is gone counts
// as none.
HWND MouseTarget(const InputEvent& event) {
    if (Lookup(Input().capture) != nullptr) return Input().capture;
    return WindowFromPoint(POINT{static_cast<int16_t>(event.x), static_cast<int16_t>(event.y)});
}

// A press brings its window to the front of its layer, and makes it the
// active window if it is not already.
void ActivateOnPress(HWND target) {
    HWND top = TopLevelOf(target);
    if (top == HWND{}) return;
    // Order and activation are checked apart, since the front window need not be the active one.
    if (TopLevelAt(0) != top) {
        RaiseTopLevel(top);
        Display().WindowRaised(top);
    }
    if (top != Input().active) SetActiveWindow(top);
}

// Follows the whole chain of owners, so a dialog opened from another dialog still belongs to the
// main window. A window does not own itself.
bool IsOwnedBy(const Window& window, HWND owner) {
    for (const Window* up = Lookup(window.owner); up != nullptr; up = Lookup(up->owner))
        if (up->handle == owner) return true;
    return false;
}

// The front-most enabled, shown window that a disabled top-level window
// owns: the modal dialog that keeps it disabled.
HWND ModalFor(HWND top) {
    for (int i = 0; i < TopLevelCount(); ++i) {
        HWND candidate = TopLevelAt(i);
        Window* window = Lookup(candidate);
        if (window != nullptr && window->visible && window->enabled && IsOwnedBy(*window, top)) return candidate;
    }
    return HWND{};
}

void ForwardModal(HWND modal) {
    RaiseTopLevel(modal);
    Display().WindowRaised(modal);
    SetActiveWindow(modal);
}

// The latest press on a window a modal dialog keeps disabled, as a press or
// as the desktop's activation of the dialog with the pointer over that
// window: a desktop may keep the press and activate the dialog itself
// (XWayland under weston and mutter), tell us of both, in either order, or
// tell us of the activation more than once. Within this span of a press,
// an activation is that press, and a press is that activation's.
constexpr int64_t kOnePress = 300;

struct DisabledPress {
    HWND top{};
    int64_t at = 0;
    bool byActivation = false;
    bool seen = false;
} disabledPress;

bool SamePress(HWND top, int64_t at, bool byActivation) {
    const DisabledPress& last = disabledPress;
    return last.seen && last.top == top && std::abs(at - last.at) < kOnePress && (byActivation || last.byActivation);
}

// A press on a top-level window that a modal dialog keeps disabled brings
// the dialog forward, with the default beep, so that a dialog behind other
// windows is never lost. One press beeps once, however the desktop told
// of it; the desktop's activation needs no forwarding.
void BringModalForward(HWND pressed, int64_t at, bool byActivation) {
    HWND top = TopLevelOf(pressed);
    Window* topWindow = Lookup(top);
    if (topWindow == nullptr || topWindow->enabled) return;
    HWND modal = ModalFor(top);
    if (modal == HWND{}) return;
    bool again = SamePress(top, at, byActivation);
    disabledPress = DisabledPress{top, at, byActivation, true};
    if (!(again && byActivation)) ForwardModal(modal);
    if (!again) MessageBeep(0);
}

// The desktop activated a modal dialog of ours with the pointer over the
// window it keeps disabled: a press there that the desktop kept.
bool TranslateActivated(const InputEvent& event) {
    if (Lookup(Input().capture) != nullptr) return false;
    HWND top = TopLevelOf(WindowFromPoint(POINT{static_cast<int16_t>(event.x), static_cast<int16_t>(event.y)}));
    Window* window = Lookup(top);
    if (window == nullptr || window->enabled || ModalFor(top) != event.window) return false;
    BringModalForward(top, event.atMilliseconds, true);
    return false;
}

// The desktop gave a disabled window the keyboard (a window manager focuses
// the window a press is on, and some swallow that press): the keyboard goes
// on to its modal dialog. A desktop that takes it straight back is left the
// last word after a few hand-ons a second, so the two never trade the
// focus for ever.
constexpr int kHandOnsAtMost = 3;
constexpr int64_t kHandOnSpan = 1000;

struct HandOns {
    int64_t since = -kHandOnSpan;
    int count = 0;
} handOns;

bool TranslateFocusGiven(const InputEvent& event) {
    Window* window = Lookup(event.window);
    if (window == nullptr || window->enabled || (window->style & WS_CHILD) != 0) return false;
    HWND modal = ModalFor(event.window);
    if (modal == HWND{}) return false;
    if (event.atMilliseconds - handOns.since >= kHandOnSpan) handOns = HandOns{event.atMilliseconds, 0};
    if (handOns.count >= kHandOnsAtMost) return false;
    ++handOns.count;
    ForwardModal(modal);
    return false;
}

struct InputWatch {
    HWND window{};
    UINT message = 0;
};

InputWatch inputWatch;

bool TranslateInputReady(const InputEvent& event, MSG* message) {
    if (Lookup(inputWatch.window) == nullptr) {
        Display().WatchInput(-1);
        return false;
    }
    *message = MSG{inputWatch.window, inputWatch.message, 0, 0, static_cast<DWORD>(event.atMilliseconds), POINT{}};
    return true;
}

bool TranslateButton(const InputEvent& event, MSG* message) {
    bool down = event.kind == InputEvent::Kind::ButtonDown;
    HWND target = MouseTarget(event);
    if (target == HWND{}) return false;
    if (!CanTakeInput(target)) {
        if (down && Lookup(Input().capture) == nullptr) BringModalForward(target, event.atMilliseconds, false);
        return false;
    }
    if (down && Lookup(Input().capture) == nullptr) ActivateOnPress(target);
    if (Lookup(target) == nullptr) return false;
    LRESULT hit = Lookup(Input().capture) != nullptr
                      ? HTCLIENT
                      : SendMessage(target, WM_NCHITTEST, 0,
                                    MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y)));
    if (Lookup(target) == nullptr || hit == HTNOWHERE || hit == HTERROR) return false;
    bool isDouble = false;
    if (down) {
        isDouble = IsDoubleClick(target, event) && HasDoubleClicks(target);
        lastPress = LastPress{target, event.button, event.x, event.y, event.atMilliseconds, isDouble};
    }
    bool client = hit == HTCLIENT;
    if (event.button == 2 && !client) return false;  // the frame has no middle-button messages
    UINT kind = ButtonMessage(event.button, down, isDouble, client);
    *message = client ? ClientMessage(target, kind, event, KeyState(event))
                      : NonClientMessage(target, kind, event, hit);
    return true;
}

bool TranslateMotion(const InputEvent& event, MSG* message) {
    HWND target = MouseTarget(event);
    if (target == HWND{} || !CanTakeInput(target)) return false;
    // As with buttons, capture turns all motion into client motion.
    if (Lookup(Input().capture) != nullptr) {
        *message = ClientMessage(target, WM_MOUSEMOVE, event, KeyState(event));
        return true;
    }
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0,
                              MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y)));
    if (Lookup(target) == nullptr || hit == HTNOWHERE) return false;
    *message = hit == HTCLIENT ? ClientMessage(target, WM_MOUSEMOVE, event, KeyState(event))
                               : NonClientMessage(target, WM_NCMOUSEMOVE, event, hit);
    return true;
}

// The wheel goes to the window under the pointer or the capture, not to the focus, and does not
// activate it. One step is 120, the usual wheel unit, so two steps back are -240. The distance
// fills wParam, leaving no modifier bits.
bool TranslateWheel(const InputEvent& event, MSG* message) {
    HWND target = MouseTarget(event);
    if (target == HWND{} || !CanTakeInput(target)) return false;
    *message = ClientMessage(target, WM_MOUSEWHEEL, event,
                             static_cast<WPARAM>(static_cast<int16_t>(event.wheelSteps * 120)));
    return true;
}

// The focus, else the active window. A disabled control may still hold the
// focus (a procedure set it there): its keys go to its dialog, whose keyboard
// handling must not be lost with it.
HWND KeyTarget() {
    HWND target = Lookup(Input().focus) != nullptr ? Input().focus : Input().active;
    // A handle without a window is passed back as it is; TranslateKey refuses it.
    if (Lookup(target) == nullptr || CanTakeInput(target)) return target;
    HWND dialog = DialogOf(target);
    // If the dialog is disabled as well, or the target is itself the dialog, the key goes nowhere.
    return dialog != target && CanTakeInput(dialog) ? dialog : HWND{};
}

bool TranslateKey(const InputEvent& event, MSG* message) {
    bool down = event.kind == InputEvent::Kind::KeyDown;
    HWND target = KeyTarget();
    if (Lookup(target) == nullptr || !CanTakeInput(target)) return false;
    // Alt combinations, and keys while no window has the focus, are system keys.
    bool system = event.alt || Lookup(Input().focus) == nullptr;
    UINT kind = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM flags = 1;  // repeat count
    // Bit 29 says Alt was held. A system key sent because nothing has the focus leaves it clear,
    // so the receiver can tell the two apart.
    if (event.alt) flags |= 1 << 29;
    // Bits 30 and 31: the key was down before, and is now being released.
    if (!down) flags |= static_cast<LPARAM>(0xC0000000u);
    *message = MSG{target, kind, static_cast<WPARAM>(event.virtualKey), flags, static_cast<DWORD>(event.atMilliseconds),
                   POINT{}};
    // Needs the finished message, because its kind, key and time are what RecalledKeyText later
    // matches.
    if (down) RememberKeyText(*message, event.text);
    return true;
}

bool TranslateWindowMoved(const InputEvent& event) {
    Window* window = Lookup(event.window);
    if (window == nullptr) return false;
    Input().moving = HWND{};
    bool changed = window->rect.left != event.x || window->rect.top != event.y;
    EndCaptionMove(event.window, event.x, event.y, changed, event.byDesktop);
    return false;
}

}  // namespace

InputState& Input() { return inputState; }

// A child that answers HTTRANSPARENT (a static) lets the point through to
// the siblings beneath it.
bool TakesPoint(HWND child, POINT point) {
    Window* candidate = Lookup(child);
    // Cheap tests come first, so hidden or distant children are not sent a hit test. A disabled
    // child still takes the point: the press is then refused by CanTakeInput and does not fall
    // through to the parent.
    if (candidate == nullptr || !candidate->visible || !ContainsPoint(*candidate, point)) return false;
    LRESULT hit = SendMessage(child, WM_NCHITTEST, 0,
                              MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    return hit != HTTRANSPARENT;
}

HWND DeepestChildAt(HWND topLevel, POINT point) {
    HWND found = topLevel;
    // Each round goes down one level, and the search ends with the first round in which no child
    // takes the point.
    for (bool descended = true; descended;) {
        descended = false;
        Window* window = Lookup(found);
        if (window == nullptr) return HWND{};
        for (HWND child = window->firstChild; Lookup(child) != nullptr;) {
            if (TakesPoint(child, point)) {
                found = child;
                descended = true;
                break;
            }
            // The hit test may have destroyed the child, so its sibling link is read from a fresh
            // lookup. If it is gone, the scan of this level ends.
            Window* after = Lookup(child);
            child = after != nullptr ? after->nextSibling : HWND{};
        }
    }
    return found;
}

bool TranslateInputEvent(const InputEvent& event, MSG* message) {
    using Kind = InputEvent::Kind;
    if (event.kind == Kind::InputReady) return TranslateInputReady(event, message);
    bool fromDesktop = event.kind == Kind::WindowMoved || event.kind == Kind::CloseRequest ||
                       event.kind == Kind::FocusGiven || event.kind == Kind::Activated;
    if (!fromDesktop) {
        Input().shift = event.shift;
        Input().control = event.control;
        Input().alt = event.alt;
    }
    if (Lookup(Input().moving) != nullptr && !fromDesktop)
        if (SteerMove(event)) return false;
    switch (event.kind) {
        case Kind::ButtonDown:
        case Kind::ButtonUp: return TranslateButton(event, message);
        case Kind::MouseMove: return TranslateMotion(event, message);
        case Kind::Wheel: return TranslateWheel(event, message);
        case Kind::KeyDown:
        case Kind::KeyUp: return TranslateKey(event, message);
        case Kind::WindowMoved: return TranslateWindowMoved(event);
        case Kind::FocusGiven: return TranslateFocusGiven(event);
        case Kind::Activated: return TranslateActivated(event);
        case Kind::CloseRequest:
            if (!CanTakeInput(event.window)) return false;
            *message = MSG{event.window, WM_SYSCOMMAND, SC_CLOSE, 0, static_cast<DWORD>(event.atMilliseconds), POINT{}};
            return true;
        default: return false;
    }
}

// Sends no messages: the window hears nothing of losing the focus or the activation here.
void ForgetWindowInput(HWND window) {
    InputState& input = Input();
    if (input.focus == window) input.focus = HWND{};
    if (input.capture == window) input.capture = HWND{};
    if (input.active == window) input.active = HWND{};
    if (input.moving == window) input.moving = HWND{};
    if (lastPress.window == window) lastPress = LastPress{};
}

void RememberKeyText(const MSG& message, const char* text) {
    rememberedKey.message = message.message;
    rememberedKey.key = message.wParam;
    rememberedKey.time = message.time;
    // Copies the full size whatever the text's length, so the caller's buffer must be that large.
    std::memcpy(rememberedKey.text, text, kEventTextSize);
    rememberedKey.text[kEventTextSize - 1] = '\0';
}

// On a mismatch the caller's buffer is left untouched. On a match it receives kEventTextSize
// bytes.
bool RecalledKeyText(const MSG& message, char* text) {
    if (rememberedKey.message != message.message || rememberedKey.key != message.wParam ||
        rememberedKey.time != message.time)
        return false;
    std::memcpy(text, rememberedKey.text, kEventTextSize);
    return true;
}

}  // namespace platform

using namespace platform;

HWND SetFocus(HWND window) {
    HWND previous = Input().focus;
    // A bad handle changes nothing, while the empty handle takes the focus away.
    if (window != HWND{} && Lookup(window) == nullptr) return HWND{};
    if (window == previous) return previous;
    // Set before any message goes out, so a procedure that calls GetFocus during WM_KILLFOCUS sees
    // the new window.
    Input().focus = window;
    if (Lookup(previous) != nullptr) SendMessage(previous, WM_KILLFOCUS, HandleValue(window), 0);
    // The loser's procedure may have moved the focus on or destroyed the new window; then
    // WM_SETFOCUS would be untrue and is not sent.
    if (Lookup(window) != nullptr && Input().focus == window)
        SendMessage(window, WM_SETFOCUS, HandleValue(previous), 0);
    return previous;
}

HWND GetFocus() { return Lookup(Input().focus) != nullptr ? Input().focus : HWND{}; }

BOOL WatchStandardInput(HWND window, UINT message) {
    if (window != HWND{} && Lookup(window) == nullptr) return FALSE;
    inputWatch = InputWatch{window, message};
    Display().WatchInput(window != HWND{} ? 0 : -1);
    return TRUE;
}

BOOL BringWindowToTop(HWND window) {
    Window* record = Lookup(window);
    if (record == nullptr || !IsTopLevel(*record)) return FALSE;
    RaiseTopLevel(window);
    Display().WindowRaised(window);
    SetActiveWindow(window);
    return TRUE;
}

HWND SetActiveWindow(HWND window) {
    HWND previous = Input().active;
    // A child cannot be active; asking for one fails and leaves the activation alone.
    if (window != HWND{} && (Lookup(window) == nullptr || !IsTopLevel(*Lookup(window)))) return HWND{};
    if (window == previous) return previous;
    Input().active = window;
    if (Lookup(previous) != nullptr) {
        SendMessage(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(HandleValue(window), 0));
    }
    // Same guard as in SetFocus: the deactivated window may have activated another meanwhile.
    if (Lookup(window) != nullptr && Input().active == window) {
        SendMessage(window, WM_NCACTIVATE, TRUE, 0);
        SendMessage(window, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(HandleValue(previous), 0));
    }
    return previous;
}

HWND GetActiveWindow() { return Lookup(Input().active) != nullptr ? Input().active : HWND{}; }

// A window that loses the capture hears of it at once, so that a press or a
// drag it follows ends there and then, not at the next mouse message, which
// it no longer gets.
namespace {
void TellCaptureLost(HWND previous, HWND next) {
    if (previous != next && Lookup(previous) != nullptr)
        SendMessage(previous, WM_CAPTURECHANGED, 0, MAKELPARAM(HandleValue(next), 0));
}
}  // namespace

HWND SetCapture(HWND window) {
    HWND previous = Input().capture;
    Input().capture = Lookup(window) != nullptr ? window : HWND{};
    TellCaptureLost(previous, Input().capture);
    return previous;
}

void ReleaseCapture() {
    HWND previous = Input().capture;
    Input().capture = HWND{};
    TellCaptureLost(previous, HWND{});
}

HWND GetCapture() { return Lookup(Input().capture) != nullptr ? Input().capture : HWND{}; }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return Display().ScreenWidth();
        case SM_CYSCREEN: return Display().ScreenHeight();
        case SM_CYCAPTION: return SystemFontHeight() + CaptionPadding() + BorderWidth();
        case SM_CXBORDER:
        case SM_CYBORDER: return BorderWidth();
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return DialogFrameWidth();
        case SM_CXICON:
        case SM_CYICON: return IconSize();
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return kDoubleClickDistance * 2;
        default: return 0;
    }
}

// A work area that does not lie within the screen, or leaves nothing of
// it, is no work area: the screen is.
BOOL SystemParametersInfo(UINT action, UINT /*parameter*/, void* value, UINT /*flags*/) {
    if (action != SPI_GETWORKAREA || value == nullptr) return FALSE;
    int width = Display().ScreenWidth();
    int height = Display().ScreenHeight();
    RECT area = Display().WorkArea();
    if (area.left < 0 || area.top < 0 || area.right > width || area.bottom > height || area.left >= area.right ||
        area.top >= area.bottom)
        area = RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    *static_cast<RECT*>(value) = area;
    return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickMilliseconds; }

// Answers from the latest input event, not from the keyboard at this moment. Keys other than
// Shift, Control and Alt always read as up.
INT GetKeyState(int virtualKey) {
    bool down = (virtualKey == VK_SHIFT && Input().shift) || (virtualKey == VK_CONTROL && Input().control) ||
                (virtualKey == VK_MENU && Input().alt);
    return down ? static_cast<INT>(0x8000) : 0;
}
