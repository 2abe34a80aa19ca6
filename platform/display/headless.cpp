#include "platform/display/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "platform/windows.h"

namespace platform::headless {
namespace {

struct Step {
    InputEvent event;  // Kind::None: only time passes
    // A moment on the clock of NowMilliseconds, not a delay after the step before.
    int64_t due = 0;
};

// A rectangle of the screen in plain ints, so that windows partly off the
// screen clip without overflow.
struct Area {
    // Left and top belong to the area, right and bottom lie just outside it, so right - left is
    // the width.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

Area AreaOf(const RECT& rect) { return Area{rect.left, rect.top, rect.right, rect.bottom}; }

Area Clip(const Area& first, const Area& second) {
    return Area{first.left > second.left ? first.left : second.left, first.top > second.top ? first.top : second.top,
                first.right < second.right ? first.right : second.right,
                first.bottom < second.bottom ? first.bottom : second.bottom};
}

bool Covers(const Area& area, int x, int y) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// Where a window's surface lies on the screen: its rectangle, or less when
// the surface is smaller.
Area SurfaceArea(const RECT& rect, const Surface& surface) {
    return Clip(AreaOf(rect), Area{rect.left, rect.top, rect.left + surface.width, rect.top + surface.height});
}

// The program's top-level windows as this driver was told of them, front to
// back, each with what was last said about it.
struct Shown {
    // The title is a copy, but the surface is only pointed to. Repaints read it long after the
    // report that named it, so it has to live until another report replaces it or the window is
    // removed.
    HWND window{};
    char title[kMaxWindowText] = {};
    Area area;
    bool visible = false;
    bool topmost = false;
    bool decorated = false;
    const Surface* surface = nullptr;
};

// The entries order[0] to order[count - 1] are in use, the front window first. Placing, raising
// and removing shift entries, so a reference or pointer to one holds only until the next such
// call.
class Stack {
public:
    int Count() const { return count; }
    const Shown& At(int index) const { return order[index]; }

    int IndexOf(HWND window) const {
        for (int i = 0; i < count; ++i)
            if (order[i].window == window) return i;
        return -1;
    }

    // A window new to the stack goes in at the place given; a known one
    // moves there.
    Shown* Place(HWND window, int zIndex) {
        int index = IndexOf(window);
        if (index < 0) {
            // A full stack takes no new window; the caller gets null and has to leave the window
            // out.
            if (count >= kMaxWindows) return nullptr;
            index = count++;
            // The slot may still hold a window removed earlier, whose visible flag and area would
            // otherwise pass for the new window's previous state.
            order[index] = Shown{};
            order[index].window = window;
        }
        return MoveTo(index, zIndex);
    }

    void Raise(HWND window) {
        int index = IndexOf(window);
        if (index < 0) return;
        // An ordinary window goes just behind the topmost ones at the front: with topmost T and U
        // before A and B, raising B gives T, U, B, A. A topmost window goes to place 0.
        int front = 0;
        while (!order[index].topmost && front < count && order[front].topmost) ++front;
        MoveTo(index, front);
    }

    void Remove(HWND window) {
        int index = IndexOf(window);
        if (index < 0) return;
        // Closes the gap and keeps the order of the rest. The slot past the new end keeps stale
        // data until Place clears it.
        std::move(order + index + 1, order + count, order + index);
        --count;
    }

private:
    Shown* MoveTo(int index, int zIndex) {
        // Needs at least one entry, since the clamp's upper bound would otherwise be -1. A place
        // beyond the end means the back.
        int target = std::clamp(zIndex, 0, count - 1);
        // Copied out first, because the shift below overwrites its slot.
        Shown moving = order[index];
        // The ranges overlap, so the direction of copying matters. From 3 to 1, entries 1 and 2
        // shift to 2 and 3, last one first; from 1 to 3, entries 2 and 3 shift to 1 and 2, first
        // one first.
        if (target < index) std::move_backward(order + target, order + index, order + index + 1);
        else std::move(order + index + 1, order + target + 1, order + index);
        order[target] = moving;
        return &order[target];
    }

    Shown order[kMaxWindows];
    int count = 0;
};

// The screen as the user sees it: what the program presented, composed in
// z-order. A window shows its surface only where the program presented it,
// or where a change of the windows themselves (shown, hidden, moved,
// raised, gone) exposed it: a display server asks for those parts again,
// and the X11 driver answers them from the surface, as this one does. So a
// paint that never reaches Present never reaches the screen either.
class Screen {
public:
    // The windows stay: they live on in the program across a new script.
    void Reset(int screenWidth, int screenHeight) {
        width = screenWidth;
        height = screenHeight;
        // Zero stands for a spot where no window shows. Windows kept from before reappear only
        // when they are presented or exposed again.
        pixels.assign(static_cast<size_t>(screenWidth) * screenHeight, 0);
    }

    const Stack& Windows() const { return stack; }

    // A point off the screen reads as 0, the same as a spot with no window.
    uint32_t Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<size_t>(y) * width + x];
    }

    void Changed(const NativeWindow& window) {
        Shown* entry = stack.Place(window.window, window.zIndex);
        if (entry == nullptr) return;
        // For a window new to the stack this is a blank, invisible entry, so only its new area
        // gets exposed below.
        Shown before = *entry;
        entry->surface = window.surface;
        entry->decorated = window.decorated;
        size_t length = Utf8CutBytes(window.title, std::strlen(window.title), sizeof entry->title - 1);
        std::memcpy(entry->title, window.title, length);
        entry->title[length] = '\0';
        entry->visible = window.visible;
        entry->topmost = window.topmost;
        entry->area = AreaOf(window.rect);
        // A new title, surface or decoration alone repaints nothing; new surface content waits for
        // Present.
        if (entry->visible == before.visible && entry->topmost == before.topmost && SameArea(entry->area, before.area))
            return;
        Area now = entry->area;
        bool visible = entry->visible;
        // The entry already holds the new state, so composing the old area shows what lies behind
        // it and no longer the window at its former place. The new area is composed second.
        if (before.visible) Expose(before.area);
        if (visible) Expose(now);
    }

    void Raised(HWND window) {
        stack.Raise(window);
        int index = stack.IndexOf(window);
        // Raising changes no pixel outside the window's own area, so composing that much is
        // enough.
        if (index >= 0 && stack.At(index).visible) Expose(stack.At(index).area);
    }

    void Destroyed(HWND window) {
        int index = stack.IndexOf(window);
        if (index < 0) return;
        // A copy, since Remove shifts the entries. Removing comes before Expose so that the
        // repaint neither shows the window nor reads its surface.
        Shown gone = stack.At(index);
        stack.Remove(window);
        if (gone.visible) Expose(gone.area);
    }

    // The surface's dirty part, where no window in front of it covers it.
    void Present(const NativeWindow& window) {
        if (window.surface == nullptr) return;
        const Surface& surface = *window.surface;
        RECT dirty = surface.dirty;
        // The dirty rectangle counts from the window's corner: for a window at (100, 50), dirty
        // columns 10 to 30 are screen columns 110 to 130.
        Area part{window.rect.left + dirty.left, window.rect.top + dirty.top, window.rect.left + dirty.right,
                  window.rect.top + dirty.bottom};
        // These clips keep both indexes of the copy below in range: the surface bounds the reads,
        // the screen bounds the writes.
        part = Clip(Clip(part, SurfaceArea(window.rect, surface)), Whole());
        if (part.Empty()) return;
        int frontCount = 0;
        // Entries before the window itself lie in front of it. A window the stack had no room for
        // is never met, so it counts as behind all the others.
        for (int i = 0; i < stack.Count() && stack.At(i).window != window.window; ++i) {
            const Shown& front = stack.At(i);
            if (front.visible && front.surface != nullptr) fronts[frontCount++] = ShownArea(front);
        }
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x)
                if (!CoveredByAny(fronts, frontCount, x, y))
                    pixels[static_cast<size_t>(y) * width + x] = surface.Row(y - window.rect.top)[x - window.rect.left];
    }

private:
    static bool SameArea(const Area& first, const Area& second) {
        return first.left == second.left && first.top == second.top && first.right == second.right &&
               first.bottom == second.bottom;
    }

    static bool CoveredByAny(const Area* areas, int count, int x, int y) {
        for (int i = 0; i < count; ++i)
            if (Covers(areas[i], x, y)) return true;
        return false;
    }

    // Where a window's surface lies on the screen: its area, or less when
    // the surface is smaller.
    static Area ShownArea(const Shown& window) {
        const Area& area = window.area;
        return Clip(area,
                    Area{area.left, area.top, area.left + window.surface->width, area.top + window.surface->height});
    }

    Area Whole() const { return Area{0, 0, width, height}; }

    // Composes the area afresh from the surfaces, back to front.
    void Expose(const Area& exposed) {
        Area area = Clip(exposed, Whole());
        if (area.Empty()) return;
        // Cleared first, so that spots no window covers end up as 0 and not as what was there
        // before.
        for (int y = area.top; y < area.bottom; ++y)
            std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width + area.left, area.right - area.left, 0u);
        // From back to front, so that nearer windows overwrite farther ones; no test for covered
        // pixels is needed as in Present.
        for (int i = stack.Count() - 1; i >= 0; --i) {
            const Shown& window = stack.At(i);
            if (!window.visible || window.surface == nullptr) continue;
            Area part = Clip(area, ShownArea(window));
            if (part.Empty()) continue;  // beside the area: no row of it to copy
            for (int y = part.top; y < part.bottom; ++y) {
                // Screen coordinates turn into surface ones by taking off the window's corner. The
                // part is clipped to the surface, so the row holds enough pixels.
                const uint32_t* row = window.surface->Row(y - window.area.top) + (part.left - window.area.left);
                std::copy(row, row + (part.right - part.left),
                          pixels.begin() + static_cast<ptrdiff_t>(y) * width + part.left);
            }
        }
    }

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    Stack stack;
    // Scratch space for Present, refilled on each call. One slot per possible stack entry means it
    // cannot overflow.
    Area fronts[kMaxWindows];
};

class HeadlessDriver final : public DisplayDriver {
public:
    int screenWidth = kDefaultScreenWidth;
    int screenHeight = kDefaultScreenHeight;
    std::deque<Step> script;
    int64_t scriptCursor = 0;
    int64_t timeLimit = -1;
    std::function<void()> idleStep;
    bool inIdleStep = false;
    bool idleStepRan = false;
    int presents = 0;
    POINT pointer{};
    Screen screen;
    RECT workArea{};  // empty: the whole screen

    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    RECT WorkArea() override {
        if (workArea.right > workArea.left) return workArea;
        return RECT{0, 0, static_cast<int16_t>(screenWidth), static_cast<int16_t>(screenHeight)};
    }
    void WindowCreated(const NativeWindow& window) override { screen.Changed(window); }
    void WindowDestroyed(HWND window) override { screen.Destroyed(window); }
    void WindowChanged(const NativeWindow& window) override { screen.Changed(window); }
    void WindowRaised(HWND window) override { screen.Raised(window); }
    void Present(const NativeWindow& window) override {
        ++presents;
        screen.Present(window);
    }
    bool BeginNativeMove(HWND, int, int) override { return false; }
    void Beep(UINT) override {}

    std::string clipboard;
    void SetClipboardText(const char* text) override { clipboard = text != nullptr ? text : ""; }
    int GetClipboardText(char* buffer, int size) override {
        if (buffer == nullptr || size <= 0) return 0;
        // One byte less than the buffer, to leave room for the NUL.
        size_t length = Utf8CutBytes(clipboard.data(), clipboard.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, clipboard.data(), length);
        buffer[length] = '\0';
        return static_cast<int>(length);
    }

    // Script steps come first, then the deadline, then the idle step, which gets its turn only
    // when the script is empty. Each pass reads the clock afresh, because the pass before may have
    // moved it.
    WaitResult WaitForEvent(int64_t deadline, InputEvent* event) override {
        for (;;) {
            int64_t now = NowMilliseconds();
            if (!script.empty()) {
                const Step& step = script.front();
                if (step.due <= now) {
                    // Copied before the pop, which destroys the step that the reference names.
                    Step taken = script.front();
                    script.pop_front();
                    idleStepRan = false;
                    // A pure wait has done its work once it is due, so the loop goes on to the
                    // next step without returning.
                    if (taken.event.kind == InputEvent::Kind::None) continue;
                    *event = taken.event;
                    event->atMilliseconds = now;
                    return WaitResult::Event;
                }
                // With now 0, a deadline of 200 and a step due at 500, the clock goes to 200 and
                // the step stays queued. When both fall on the same moment the step wins.
                if (deadline >= 0 && deadline < step.due) return PassTimeTo(deadline, now);
                if (!TimeMayReach(step.due)) return WaitResult::Never;
                // Only brings the time to the step; the next pass finds it due and delivers it.
                if (IsVirtualTime()) UseVirtualTime(step.due);
                else SleepUntil(step.due);
                continue;
            }
            if (deadline >= 0 && deadline <= now) return WaitResult::Deadline;
            // The idle step runs once per wait; then the loop looks again at
            // what the step may have posted before any time passes.
            if (!idleStepRan && idleStep && !inIdleStep) {
                // Answers Deadline though none has passed, so that the caller looks at its
                // messages again. The flag set by the step then lets the following wait move on in
                // time.
                RunIdleStep();
                return WaitResult::Deadline;
            }
            idleStepRan = false;
            // The script is empty here, so without a deadline within the limit nothing can wake
            // the caller again.
            if (deadline < 0 || !TimeMayReach(deadline)) return WaitResult::Never;
            return PassTimeTo(deadline, now);
        }
    }

private:
    bool TimeMayReach(int64_t moment) const { return timeLimit < 0 || moment <= timeLimit; }

    // On the virtual clock time jumps to the deadline; on the real clock the
    // driver sleeps until then, as a display would block in its wait.
    WaitResult PassTimeTo(int64_t deadline, int64_t now) {
        if (deadline > now) {
            if (!TimeMayReach(deadline)) return WaitResult::Never;
            if (IsVirtualTime()) UseVirtualTime(deadline);
            else SleepUntil(deadline);
            // Time has moved on, so the idle step may have its turn again.
            idleStepRan = false;
        }
        return WaitResult::Deadline;
    }

    static void SleepUntil(int64_t deadline) {
        // Splits milliseconds into seconds and nanoseconds: 1500 gives 1 and 500000000. The sleep
        // is until a moment on the real-time clock, so the deadline has to count from the Unix
        // epoch.
        timespec until{static_cast<time_t>(deadline / 1000), static_cast<long>(deadline % 1000) * 1000000};
        // A signal can end the sleep early. As the target is absolute, starting again does not
        // lengthen the wait.
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
    }

    void RunIdleStep() {
        idleStepRan = true;
        inIdleStep = true;
        // Runs a copy, so that the step may call SetIdleStep and replace or clear itself without
        // destroying the function being run.
        std::function<void()> step = idleStep;
        step();
        inIdleStep = false;
    }
};

HeadlessDriver* driver = nullptr;

HeadlessDriver& Driver() {
    // Lets the script functions be called before any explicit Install; the default arguments apply
    // then.
    if (driver == nullptr) Install();
    return *driver;
}

void Queue(const InputEvent& event) {
    HeadlessDriver& headless = Driver();
    int64_t now = NowMilliseconds();
    // A step is never queued in the past: with the cursor at 1000 and the clock at 1400 it is due
    // at 1400. Steps queued without a Wait between them may share a due time and come out in the
    // order queued.
    if (headless.scriptCursor < now) headless.scriptCursor = now;
    Step step;
    step.event = event;
    step.due = headless.scriptCursor;
    headless.script.push_back(step);
}

InputEvent PointerEvent(InputEvent::Kind kind, int x, int y, int button) {
    InputEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.button = button;
    // Recorded when queued, not when delivered, so that keys queued after this event carry its
    // position.
    Driver().pointer = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return event;
}

// The character a key types on a plain layout, or nothing.
void KeyText(UINT key, Modifiers modifiers, char* text) {
    text[0] = '\0';
    char character = 0;
    if (key >= 'A' && key <= 'Z') {
        // Control gives the control character, so C gives 3, whatever shift says. Otherwise shift
        // picks between the capital and the small letter.
        if (modifiers.control) character = static_cast<char>(key - 'A' + 1);
        else character = static_cast<char>(modifiers.shift ? key : key - 'A' + 'a');
    } else if (key >= '0' && key <= '9') {
        character = static_cast<char>(key);
    } else if (key == VK_SPACE || key == VK_RETURN || key == VK_TAB || key == VK_BACK || key == VK_ESCAPE) {
        character = key == VK_RETURN   ? '\r'
                    : key == VK_TAB    ? '\t'
                    : key == VK_BACK   ? '\b'
                    : key == VK_ESCAPE ? 27
                                       : ' ';
    }
    if (character != 0) {
        text[0] = character;
        text[1] = '\0';
    }
}

InputEvent KeyEvent(InputEvent::Kind kind, UINT key, Modifiers modifiers) {
    InputEvent event;
    event.kind = kind;
    event.virtualKey = key;
    event.shift = modifiers.shift;
    event.control = modifiers.control;
    event.alt = modifiers.alt;
    event.x = Driver().pointer.x;
    event.y = Driver().pointer.y;
    // Only the press carries text; a release would type the character a second time.
    if (kind == InputEvent::Kind::KeyDown) KeyText(key, modifiers, event.text);
    return event;
}

UINT VirtualKeyOf(unsigned char character, bool* shift) {
    *shift = false;
    if (character >= 'a' && character <= 'z') return character - 'a' + 'A';
    if (character >= 'A' && character <= 'Z') {
        *shift = true;
        return character;
    }
    if (character >= '0' && character <= '9') return character;
    if (character == ' ') return VK_SPACE;
    // No key is known for the character, such as punctuation; TypeText still sends it as the
    // event's text.
    return 0;
}

}  // namespace

void Install(int screenWidth, int screenHeight, bool realTime) {
    static HeadlessDriver instance;
    instance.script.clear();
    instance.scriptCursor = 0;
    instance.timeLimit = -1;
    instance.idleStep = nullptr;
    instance.presents = 0;
    instance.screenWidth = screenWidth;
    instance.screenHeight = screenHeight;
    instance.workArea = RECT{};
    instance.screen.Reset(screenWidth, screenHeight);
    driver = &instance;
    if (realTime) UseRealTime();
    else if (!IsVirtualTime()) UseVirtualTime(NowMilliseconds());
    InstallDisplay(&instance);
}

void SetWorkArea(const RECT& area) { Driver().workArea = area; }

void Wait(int64_t milliseconds) {
    InputEvent nothing;
    Queue(nothing);
    // Moves the empty step and the cursor together: with the cursor at 1000, waiting 250 makes
    // this step and whatever is queued next due at 1250. A negative time would break the script's
    // order of due times.
    Driver().script.back().due += milliseconds;
    Driver().scriptCursor += milliseconds;
}

void MoveMouse(int x, int y) { Queue(PointerEvent(InputEvent::Kind::MouseMove, x, y, 0)); }

void PressButton(int x, int y, int button) { Queue(PointerEvent(InputEvent::Kind::ButtonDown, x, y, button)); }

void ReleaseButton(int x, int y, int button) { Queue(PointerEvent(InputEvent::Kind::ButtonUp, x, y, button)); }

void Click(int x, int y, int button) {
    MoveMouse(x, y);
    PressButton(x, y, button);
    ReleaseButton(x, y, button);
}

void DoubleClick(int x, int y, int button) {
    Click(x, y, button);
    PressButton(x, y, button);
    ReleaseButton(x, y, button);
}

void Drag(int fromX, int fromY, int toX, int toY) {
    MoveMouse(fromX, fromY);
    PressButton(fromX, fromY);
    constexpr int kSteps = 4;
    // Multiplying before dividing spreads the rounding and lands the last move exactly on the
    // target: from 0 to 10 the stops are 2, 5, 7 and 10.
    for (int step = 1; step <= kSteps; ++step)
        MoveMouse(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
    ReleaseButton(toX, toY);
}

void PressKey(UINT key, Modifiers modifiers) { Queue(KeyEvent(InputEvent::Kind::KeyDown, key, modifiers)); }

void ReleaseKey(UINT key, Modifiers modifiers) { Queue(KeyEvent(InputEvent::Kind::KeyUp, key, modifiers)); }

void TapKey(UINT key, Modifiers modifiers) {
    PressKey(key, modifiers);
    ReleaseKey(key, modifiers);
}

void TypeText(const char* utf8) {
    for (const char* at = utf8; *at != '\0';) {
        size_t bytes = Utf8CharacterBytes(at, std::strlen(at));
        Modifiers modifiers;
        // A character of several bytes has no virtual key and travels as text alone. Shift is only
        // a flag on the event; no press of the shift key is queued.
        UINT key = bytes == 1 ? VirtualKeyOf(static_cast<unsigned char>(*at), &modifiers.shift) : 0;
        InputEvent press = KeyEvent(InputEvent::Kind::KeyDown, key, modifiers);
        // Replaces what KeyEvent derived from the key with the character itself, for instance a
        // shifted digit's sign. Clearing the whole array also provides the NUL.
        std::memset(press.text, 0, sizeof press.text);
        std::memcpy(press.text, at, bytes < kEventTextSize ? bytes : kEventTextSize - 1);
        Queue(press);
        Queue(KeyEvent(InputEvent::Kind::KeyUp, key, modifiers));
        at += bytes;
    }
}

void RequestClose(HWND window) {
    InputEvent event;
    event.kind = InputEvent::Kind::CloseRequest;
    event.window = window;
    Queue(event);
}

void GiveFocus(HWND window) {
    InputEvent event;
    event.kind = InputEvent::Kind::FocusGiven;
    event.window = window;
    event.atMilliseconds = NowMilliseconds();
    Queue(event);
}

void ActivateByDesktop(HWND window) {
    InputEvent event;
    event.kind = InputEvent::Kind::Activated;
    event.window = window;
    event.x = Driver().pointer.x;
    event.y = Driver().pointer.y;
    Queue(event);
}

void MoveByDesktop(HWND window, int x, int y, bool placing) {
    InputEvent event;
    event.kind = InputEvent::Kind::WindowMoved;
    event.window = window;
    event.x = x;
    event.y = y;
    event.byDesktop = placing;
    Queue(event);
}

void SetIdleStep(std::function<void()> step) { Driver().idleStep = std::move(step); }

void SetTimeLimit(int64_t moment) { Driver().timeLimit = moment; }

// True once the last step has been handed out, which may be before the program has finished
// handling it.
bool ScriptDone() { return Driver().script.empty(); }

int WindowCount() { return Driver().screen.Windows().Count(); }

WindowInfo WindowAt(int zIndex) {
    WindowInfo info;
    const Stack& windows = Driver().screen.Windows();
    // A place outside the stack gives a default WindowInfo, so a caller can tell it by the window
    // handle.
    if (zIndex < 0 || zIndex >= windows.Count()) return info;
    const Shown& window = windows.At(zIndex);
    info.window = window.window;
    info.title = window.title;
    info.rect = RECT{static_cast<int16_t>(window.area.left), static_cast<int16_t>(window.area.top),
                     static_cast<int16_t>(window.area.right), static_cast<int16_t>(window.area.bottom)};
    info.visible = window.visible;
    info.topmost = window.topmost;
    info.decorated = window.decorated;
    return info;
}

HWND FindWindowByTitle(const char* title) {
    const Stack& windows = Driver().screen.Windows();
    // Searches from the front, so the nearest of several windows with the same title is found,
    // hidden ones included.
    for (int i = 0; i < windows.Count(); ++i)
        if (std::strcmp(windows.At(i).title, title) == 0) return windows.At(i).window;
    return HWND{};
}

uint32_t ScreenPixel(int x, int y) { return Driver().screen.Pixel(x, y); }

int PresentCount() { return Driver().presents; }

bool WriteScreenPng(const char* path) {
    HeadlessDriver& headless = Driver();
    Surface screen;
    screen.Resize(headless.screenWidth, headless.screenHeight);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            uint32_t pixel = ScreenPixel(x, y);
            // A pixel of 0 means no window shows there, so it takes the desktop's colour. Only the
            // picture gets it; ScreenPixel still answers 0.
            screen.Row(y)[x] = pixel != 0 ? pixel : 0xFF008080u;  // the desktop
        }
    return WriteSurfacePng(screen, path);
}

}  // namespace platform::headless
