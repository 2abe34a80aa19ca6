// The caption move by Windows' own move loop. That loop is modal: it runs
// inside a SendMessage until the button is released, and the window layer's
// loop, which keeps the clock ticking, would stand still meanwhile. So it
// runs on a fiber of its own. The thread's main fiber goes on with the
// window layer's loop; when that loop waits, it switches to the move fiber
// with a wake timer set for its deadline, and the move loop, which
// dispatches timer messages, switches back when the timer falls due, or
// when the move is over. The main fiber takes no message meanwhile: the
// move loop needs every one of them.
#include "platform/display/win32/win32_native_state.h"

namespace platform::win32::native {
namespace {

constexpr UINT kFirstYield = USER_TIMER_MINIMUM;  // the motion that started it is still to be handed on

// Which fiber runs is kept here rather than asked of the thread's block.
bool onMoveFiber = false;

void ToMoveFiber(State& state) {
    onMoveFiber = true;
    SwitchToFiber(state.moveFiber);
    onMoveFiber = false;
}

void ToMainFiber(State& state) {
    onMoveFiber = false;
    SwitchToFiber(state.mainFiber);
    onMoveFiber = true;
}

void SetWake(const Window& window, int64_t milliseconds) {
    if (milliseconds < 0) {
        KillTimer(window.handle, kWakeTimer);
        return;
    }
    UINT due = milliseconds < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : static_cast<UINT>(milliseconds);
    if (milliseconds > USER_TIMER_MAXIMUM) due = USER_TIMER_MAXIMUM;
    SetTimer(window.handle, kWakeTimer, due, nullptr);
}

void MoveWindowNow(State& state) {
    Window* window = WindowOf(state.moving);
    if (window != nullptr && window->handle != nullptr)
        SendMessageW(window->handle, WM_SYSCOMMAND, SC_MOVE | HTCAPTION,
                     MAKELPARAM(state.moveFrom.x, state.moveFrom.y));
    // The loop's end reported the position; one that ended at once (the
    // button was already up) did not.
    state.sizing = false;
    window = WindowOf(state.moving);
    if (window != nullptr && window->handle != nullptr) {
        KillTimer(window->handle, kWakeTimer);
        ReportPosition(*window);
    }
    state.moving = 0;
}

// A fiber never returns: it waits for the next move.
void CALLBACK MoveFiber(void*) {
    State& state = Native();
    for (;;) {
        MoveWindowNow(state);
        ToMainFiber(state);
    }
}

bool HaveFibers(State& state) {
    if (state.mainFiber == nullptr) state.mainFiber = ConvertThreadToFiber(nullptr);
    if (state.mainFiber != nullptr && state.moveFiber == nullptr) state.moveFiber = CreateFiber(0, MoveFiber, nullptr);
    return state.moveFiber != nullptr;
}

}  // namespace

// Windows' move loop starts from where the pointer is now; the window goes
// first as far as the pointer has gone since the press, so that it keeps
// its place under the pointer.
void RunMoveLoop(Window& window, POINT now) {
    State& state = Native();
    state.pendingMove = 0;
    ReleaseCapture();
    ::RECT rect{};
    GetWindowRect(window.handle, &rect);
    ++state.applying;
    SetWindowPos(window.handle, nullptr, rect.left + now.x - state.pendingFrom.x,
                 rect.top + now.y - state.pendingFrom.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    --state.applying;
    state.moveFrom = now;
    state.moving = window.id;
    if (!HaveFibers(state)) {
        MoveWindowNow(state);  // without fibers the window layer waits for the move's end
        return;
    }
    SetWake(window, kFirstYield);
    ToMoveFiber(state);
}

bool MoveLoopRunning() { return Native().moving != 0; }

void AwaitDuringMove(int64_t milliseconds) {
    State& state = Native();
    Window* window = WindowOf(state.moving);
    if (window == nullptr || window->handle == nullptr) return;
    SetWake(*window, milliseconds);
    ToMoveFiber(state);
}

void Wake(Window& window) {
    State& state = Native();
    KillTimer(window.handle, kWakeTimer);
    if (state.moving != 0 && onMoveFiber) ToMainFiber(state);
}

}  // namespace platform::win32::native
