// The message queue and the loop's sources, in the order they are served:
// posted messages, the quit message, input from the display driver, frame
// paints, client paints and timers. Only when none of them has anything
// does the loop present the dirty surfaces, flush the settings files and
// wait for the driver's next event, the next timer or a save's next try at
// its lock, whichever is first.
#include <algorithm>
#include <cstring>

#include "platform/gdi/font_catalogue.h"
#include "platform/profile.h"
#include "platform/system/log.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

MSG posted[kMaxPostedMessages];
int postedHead = 0;
int postedCount = 0;
bool quitPosted = false;
int quitCode = 0;

// An input message that PeekMessage looked at without removing it.
bool lookaheadFull = false;
MSG lookahead{};

struct Timer {
    bool used = false;
    HWND window{};
    UINT id = 0;
    UINT period = 0;
    int64_t due = 0;
};
Timer timers[kMaxTimers];
int timersEnd = 0;  // one past the last slot in use: the scans stop there

void KeepTimersEnd() {
    while (timersEnd > 0 && !timers[timersEnd - 1].used) --timersEnd;
}

DWORD Now32() { return static_cast<DWORD>(NowMilliseconds()); }

// A period of whole seconds falls due on the wall clock's whole seconds:
// a clock then changes its text as the second begins, however far into a
// second it was started, every such timer of every program wakes at the
// same moment, and since each due time is taken from the wall clock anew,
// nothing drifts. Any other period counts from now.
int64_t NextDue(int64_t now, UINT period) {
    if (period % 1000 != 0) return now + period;
    int64_t second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    return (second + period / 1000) * 1000;
}

bool TakePosted(MSG* message, bool remove) {
    if (postedCount == 0) return false;
    *message = posted[postedHead];
    if (remove) {
        postedHead = (postedHead + 1) % kMaxPostedMessages;
        --postedCount;
    }
    return true;
}

bool TakeQuit(MSG* message, bool remove) {
    if (!quitPosted) return false;
    *message = MSG{HWND{}, WM_QUIT, static_cast<WPARAM>(quitCode), 0, Now32(), POINT{}};
    if (remove) quitPosted = false;
    return true;
}

bool TakeLookahead(MSG* message, bool remove) {
    if (!lookaheadFull) return false;
    *message = lookahead;
    if (remove) lookaheadFull = false;
    return true;
}

bool TakeInput(const InputEvent& event, MSG* message, bool remove) {
    if (!TranslateInputEvent(event, message)) return false;
    if (!remove) {
        lookahead = *message;
        lookaheadFull = true;
    }
    return true;
}

// Input that has arrived already, without waiting.
bool TakeArrivedInput(MSG* message, bool remove) {
    InputEvent event;
    while (Display().WaitForEvent(NowMilliseconds(), &event) == DisplayDriver::WaitResult::Event)
        if (TakeInput(event, message, remove)) return true;
    return false;
}

bool TakePaint(MSG* message) {
    HWND window{};
    if (!FindPendingPaint(&window)) return false;
    *message = MSG{window, WM_PAINT, 0, 0, Now32(), POINT{}};
    return true;
}

Timer* EarliestTimer() {
    Timer* earliest = nullptr;
    for (int i = 0; i < timersEnd; ++i) {
        Timer& timer = timers[i];
        if (timer.used && (earliest == nullptr || timer.due < earliest->due)) earliest = &timer;
    }
    return earliest;
}

bool TakeTimer(MSG* message, bool remove) {
    Timer* timer = EarliestTimer();
    if (timer == nullptr) return false;
    int64_t now = NowMilliseconds();
    if (timer->due > now) return false;
    *message = MSG{timer->window, WM_TIMER, static_cast<WPARAM>(timer->id), 0, static_cast<DWORD>(now), POINT{}};
    // The next tick counts from now: a late timer is not made up for, so
    // there is never more than one WM_TIMER of a timer waiting.
    if (remove) timer->due = NextDue(now, timer->period);
    return true;
}

// The next timer, or sooner a save that waits for its file's lock.
int64_t WaitDeadline() {
    int64_t timer = NextTimerDeadline();
    int64_t save = ProfileRetryDeadline();
    if (timer < 0) return save;
    return save < 0 ? timer : std::min(timer, save);
}

enum class Retrieved { Message, Nothing, Never };

// Right after a wait that ended at its deadline the driver has just found
// nothing to read, so the pass after it does not ask again.
Retrieved Retrieve(MSG* message, bool wait, bool remove) {
    bool driverJustAsked = false;
    for (;;) {
        if (TakePosted(message, remove) || TakeQuit(message, remove) || TakeLookahead(message, remove) ||
            (!driverJustAsked && TakeArrivedInput(message, remove)) || TakePaint(message) || TakeTimer(message, remove))
            return Retrieved::Message;
        if (!wait) return Retrieved::Nothing;
        PresentDirtySurfaces();
        SyncProfiles();
        ReleaseFontCatalogue();
        InputEvent event;
        DisplayDriver::WaitResult result = Display().WaitForEvent(WaitDeadline(), &event);
        if (result == DisplayDriver::WaitResult::Never) return Retrieved::Never;
        if (result == DisplayDriver::WaitResult::Event && TakeInput(event, message, remove)) return Retrieved::Message;
        driverJustAsked = result == DisplayDriver::WaitResult::Deadline;
    }
}

}  // namespace

int64_t NextTimerDeadline() {
    Timer* timer = EarliestTimer();
    return timer != nullptr ? timer->due : -1;
}

void KillWindowTimers(HWND window) {
    for (Timer& timer : timers)
        if (timer.used && timer.window == window) timer = Timer{};
    KeepTimersEnd();
}

bool TakeDueTimer(MSG* message) { return TakeTimer(message, true); }

}  // namespace platform

using namespace platform;

BOOL GetMessage(MSG* message, HWND, UINT, UINT) {
    if (message == nullptr) return FALSE;
    if (Retrieve(message, true, true) == Retrieved::Never) {
        *message = MSG{HWND{}, WM_QUIT, 0, 0, static_cast<DWORD>(NowMilliseconds()), POINT{}};
        return FALSE;
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* message, HWND, UINT, UINT, UINT remove) {
    if (message == nullptr) return FALSE;
    return Retrieve(message, false, (remove & PM_REMOVE) != 0) == Retrieved::Message ? TRUE : FALSE;
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = Lookup(handle);
    if (window == nullptr || window->procedure == nullptr) return 0;
    return window->procedure(handle, message, wParam, lParam);
}

BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (handle != HWND{} && Lookup(handle) == nullptr) return FALSE;
    if (postedCount == kMaxPostedMessages) {
        Warn("PostMessage: the message queue is full");
        return FALSE;
    }
    int tail = (postedHead + postedCount) % kMaxPostedMessages;
    posted[tail] = MSG{handle, message, wParam, lParam, static_cast<DWORD>(NowMilliseconds()), POINT{}};
    ++postedCount;
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

LRESULT DispatchMessage(const MSG* message) {
    if (message == nullptr) return 0;
    LRESULT result = SendMessage(message->window, message->message, message->wParam, message->lParam);
    // A procedure that does not validate what it was asked to paint would
    // otherwise be asked again for ever.
    if (message->message == WM_PAINT) ValidateAll(message->window);
    return result;
}

namespace {

// The first character of a UTF-8 text as a 16-bit character code.
WPARAM FirstCharacter(const char* text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] < 0x80) return bytes[0];
    if ((bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80)
        return static_cast<WPARAM>(((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F));
    if ((bytes[0] & 0xF0) == 0xE0 && (bytes[1] & 0xC0) == 0x80 && (bytes[2] & 0xC0) == 0x80)
        return static_cast<WPARAM>(((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
    return 0;  // beyond 16 bits: no character message
}

}  // namespace

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr) return FALSE;
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return FALSE;
    char text[kEventTextSize];
    if (!RecalledKeyText(*message, text) || text[0] == '\0') return FALSE;
    WPARAM character = FirstCharacter(text);
    if (character == 0) return FALSE;
    UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    return PostMessage(message->window, charMessage, character, message->lParam);
}

UINT SetTimer(HWND handle, UINT id, UINT milliseconds, void* callback) {
    if (Lookup(handle) == nullptr || callback != nullptr) return 0;
    if (milliseconds == 0) milliseconds = 1;
    Timer* free = nullptr;
    for (Timer& timer : timers) {
        if (timer.used && timer.window == handle && timer.id == id) {
            free = &timer;
            break;
        }
        if (!timer.used && free == nullptr) free = &timer;
    }
    if (free == nullptr) {
        Warn("SetTimer: every timer is in use");
        return 0;
    }
    *free = Timer{true, handle, id, milliseconds, NextDue(NowMilliseconds(), milliseconds)};
    timersEnd = std::max(timersEnd, static_cast<int>(free - timers) + 1);
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND handle, UINT id) {
    for (Timer& timer : timers) {
        if (timer.used && timer.window == handle && timer.id == id) {
            timer = Timer{};
            KeepTimersEnd();
            return TRUE;
        }
    }
    return FALSE;
}

DWORD GetTickCount() { return static_cast<DWORD>(NowMilliseconds()); }
