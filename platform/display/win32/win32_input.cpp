// Input: the thread's messages become our events. Keys are taken from the
// queue before any window procedure sees them, so that nothing of Windows
// (a menu on Alt, a close on Alt+F4) acts on them behind the window layer's
// back; TranslateMessage gives the characters they type, which ride on the
// press as UTF-8. The pointer's messages carry screen coordinates on; a
// press captures the pointer until the last button is up, as the window
// layer expects of a drag. The caption move waits for the pointer to go
// the system's drag distance and then hands over to Windows' move loop
// (win32_move.cpp).
#include <cstdlib>

#include "platform/display/win32/win32_native_state.h"

namespace platform::win32::native {
namespace {

constexpr int64_t kLongestAge = 5000;

bool TakeQueued(Event* event) {
    State& state = Native();
    if (state.queuedCount == 0) return false;
    *event = state.queued[state.queuedHead];
    state.queuedHead = (state.queuedHead + 1) % kQueuedEvents;
    --state.queuedCount;
    return true;
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The next character message TranslateMessage posted for `handle`: dead
// keys type nothing yet, the key that follows them types the composed
// character.
bool NextCharacter(::HWND handle, wchar_t* unit) {
    MSG message;
    for (;;) {
        if (!PeekMessageW(&message, handle, WM_CHAR, WM_DEADCHAR, PM_REMOVE) &&
            !PeekMessageW(&message, handle, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE))
            return false;
        if (message.message == WM_CHAR || message.message == WM_SYSCHAR) break;
    }
    *unit = static_cast<wchar_t>(message.wParam);
    return true;
}

// One character, a surrogate pair taken whole, as UTF-8 into `text`.
bool NextText(::HWND handle, char* text) {
    wchar_t units[2];
    if (!NextCharacter(handle, &units[0])) return false;
    int count = 1;
    if (units[0] >= 0xD800 && units[0] < 0xDC00 && NextCharacter(handle, &units[1])) count = 2;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, units, count, text, kTextSize - 1, nullptr, nullptr);
    text[bytes > 0 ? bytes : 0] = '\0';
    return true;
}

// A key that typed more than one character (a dead key followed by one it
// does not combine with) gives a press and release for each of the others.
void TranslateKey(Window& window, const MSG& message) {
    bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    Event event;
    event.kind = down ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    event.id = window.id;
    event.virtualKey = message.wParam == VK_PACKET ? 0 : static_cast<unsigned>(message.wParam);
    event.x = message.pt.x;
    event.y = message.pt.y;
    FillModifiers(&event);
    DWORD age = GetTickCount() - message.time;
    event.ageMilliseconds = age < kLongestAge ? age : 0;
    if (!down) {
        Queue(event);
        return;
    }
    TranslateMessage(&message);
    NextText(window.handle, event.text);
    Queue(event);
    Event more = event;
    more.virtualKey = 0;
    while (NextText(window.handle, more.text)) {
        more.kind = Event::Kind::KeyDown;
        Queue(more);
        more.kind = Event::Kind::KeyUp;
        Queue(more);
    }
}

Event PointerEvent(Window& window, Event::Kind kind, LPARAM lParam, bool screen) {
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (!screen) ClientToScreen(window.handle, &point);
    Event event;
    event.kind = kind;
    event.id = window.id;
    event.x = point.x;
    event.y = point.y;
    FillModifiers(&event);
    event.ageMilliseconds = AgeOfMessage();
    return event;
}

void FollowPendingMove(Window& window, WPARAM wParam, const Event& motion) {
    State& state = Native();
    if (state.pendingMove != window.id) return;
    if ((wParam & MK_LBUTTON) == 0) {
        state.pendingMove = 0;
        return;
    }
    int dx = std::abs(motion.x - state.pendingFrom.x);
    int dy = std::abs(motion.y - state.pendingFrom.y);
    if (dx <= GetSystemMetrics(SM_CXDRAG) && dy <= GetSystemMetrics(SM_CYDRAG)) return;
    RunMoveLoop(window, POINT{motion.x, motion.y});
}

int ButtonOf(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: return 1;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return 2;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return 3;
        default: return 0;
    }
}

void TranslateButton(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool down = message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
    Event event = PointerEvent(window, down ? Event::Kind::ButtonDown : Event::Kind::ButtonUp, lParam, false);
    event.button = ButtonOf(message);
    if (down) SetCapture(window.handle);
    else if ((wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0) ReleaseCapture();
    if (!down && event.button == 1) Native().pendingMove = 0;  // a click on the caption, not a drag
    Queue(event);
}

// WM_MOUSEWHEEL comes in 120ths of a step, already in screen coordinates.
void TranslateWheel(Window& window, WPARAM wParam, LPARAM lParam) {
    State& state = Native();
    state.wheelRest += static_cast<short>(HIWORD(wParam));
    int steps = state.wheelRest / WHEEL_DELTA;
    if (steps == 0) return;
    state.wheelRest -= steps * WHEEL_DELTA;
    Event event = PointerEvent(window, Event::Kind::Wheel, lParam, true);
    event.wheelSteps = steps;
    Queue(event);
}

// A character without a key press of its own (an input method's, or one a
// program sent): a press and release that type it and name no key.
void TranslateLoneCharacter(Window& window, WPARAM wParam) {
    State& state = Native();
    auto unit = static_cast<wchar_t>(wParam);
    if (unit >= 0xD800 && unit < 0xDC00) {
        state.highSurrogate = unit;
        return;
    }
    wchar_t units[2] = {state.highSurrogate, unit};
    bool pair = state.highSurrogate != 0 && unit >= 0xDC00 && unit < 0xE000;
    state.highSurrogate = 0;
    Event event;
    event.kind = Event::Kind::KeyDown;
    event.id = window.id;
    FillModifiers(&event);
    event.ageMilliseconds = AgeOfMessage();
    int bytes = WideCharToMultiByte(CP_UTF8, 0, pair ? units : units + 1, pair ? 2 : 1, event.text, kTextSize - 1,
                                    nullptr, nullptr);
    if (bytes <= 0) return;
    Queue(event);
    event.kind = Event::Kind::KeyUp;
    Queue(event);
}

}  // namespace

void FillModifiers(Event* event) {
    event->shift = GetKeyState(VK_SHIFT) < 0;
    event->control = GetKeyState(VK_CONTROL) < 0;
    event->alt = GetKeyState(VK_MENU) < 0;
}

int64_t AgeOfMessage() {
    DWORD age = GetTickCount() - static_cast<DWORD>(GetMessageTime());
    return age < kLongestAge ? age : 0;
}

bool HandleInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: {
            Event motion = PointerEvent(window, Event::Kind::MouseMove, lParam, false);
            Queue(motion);
            FollowPendingMove(window, wParam, motion);
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: TranslateButton(window, message, wParam, lParam); return true;
        case WM_MOUSEWHEEL: TranslateWheel(window, wParam, lParam); return true;
        case WM_CHAR:
        case WM_SYSCHAR: TranslateLoneCharacter(window, wParam); return true;
        default: return false;
    }
}

bool TakeEvent(Event* event) {
    if (TakeQueued(event)) return true;
    // The move loop takes the messages while it runs: its button release
    // must not be dispatched here.
    if (MoveLoopRunning()) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        Window* window = IsKeyMessage(message.message) ? WindowOf(message.hwnd) : nullptr;
        if (window != nullptr) TranslateKey(*window, message);
        else if (message.message != WM_QUIT) DispatchMessageW(&message);
        if (TakeQueued(event)) return true;
    }
    return false;
}

void AwaitMessages(int64_t milliseconds) {
    if (MoveLoopRunning()) {
        AwaitDuringMove(milliseconds);
        return;
    }
    DWORD timeout = INFINITE;
    if (milliseconds >= 0) timeout = milliseconds < INFINITE ? static_cast<DWORD>(milliseconds) : INFINITE - 1;
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void BeginMove(int id, int screenX, int screenY) {
    State& state = Native();
    state.pendingMove = id;
    state.pendingFrom = POINT{screenX, screenY};
}

}  // namespace platform::win32::native
