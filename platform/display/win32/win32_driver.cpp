// The Windows display as a DisplayDriver: our half of it. It keeps what the
// window layer said of each top-level window (its rectangle, the part of
// its surface that the native window shows, the surface itself) and turns
// that into the plain terms of win32_native.h, which the native half
// carries out with <windows.h>.
//
// Geometry: an undecorated window (the clock) shows its whole surface and
// draws its own caption; a decorated one (a dialog, a message box) shows
// its client area inside Windows' own frame. `shown` is that part of the
// surface, so the native client area's screen origin is the window layer's
// rect origin plus shown's origin, both ways.
#include "platform/display/win32/win32.h"

#include <cstdio>
#include <cstring>

#include "platform/display/display_driver.h"
#include "platform/display/win32/win32_native.h"
#include "platform/gdi/device_context.h"
#include "platform/system.h"
#include "platform/system/log.h"

namespace platform::win32 {
namespace {

constexpr int kMaxNativeWindows = 16;  // the clock, its nested dialogs and message boxes

// Right and bottom are exclusive, so a rectangle from 10 to 50 is 40 wide.
int WidthOf(const RECT& rect) { return rect.right - rect.left; }
int HeightOf(const RECT& rect) { return rect.bottom - rect.top; }

// The result is in surface coordinates, not screen ones. An undecorated window at {100, 50, 400,
// 250} gives {0, 0, 300, 200}. A decorated window whose client area is still empty falls back to
// the whole surface, so the native window is not described with no size.
RECT ShownPart(const NativeWindow& window) {
    RECT whole{0, 0, static_cast<int16_t>(WidthOf(window.rect)), static_cast<int16_t>(HeightOf(window.rect))};
    if (!window.decorated) return whole;
    const RECT& client = window.client;
    return WidthOf(client) > 0 && HeightOf(client) > 0 ? client : whole;
}

// One slot of the window table. The other fields mean something only while `used` is true. The
// surface is borrowed: nothing here frees it, and Describe and Present refresh the pointer.
struct Known {
    bool used = false;
    HWND handle{};
    RECT shown{};
    Surface* surface = nullptr;
};

class Win32Driver final : public DisplayDriver {
public:
    bool Open();
    void Repaint(int id, const native::Box& area);

    int ScreenWidth() const override { return native::ScreenWidth(); }
    int ScreenHeight() const override { return native::ScreenHeight(); }
    double ScreenDpi() const override { return native::ScreenDpi(); }
    RECT WorkArea() override {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!native::WorkArea(&left, &top, &right, &bottom)) return DisplayDriver::WorkArea();
        return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                    static_cast<int16_t>(bottom)};
    }
    void WindowCreated(const NativeWindow& window) override;
    void WindowDestroyed(HWND window) override;
    void WindowChanged(const NativeWindow& window) override;
    void WindowRaised(HWND window) override { native::RaiseWindow(HandleValue(window)); }
    void Present(const NativeWindow& window) override;
    WaitResult WaitForEvent(int64_t deadline, InputEvent* event) override;
    bool BeginNativeMove(HWND window, int screenX, int screenY) override;
    // 0xFFFF is -1 in 16 bits; it is widened to the 32-bit -1, since passing it unchanged would
    // give 65535 instead.
    void Beep(UINT type) override { native::Beep(type == 0xFFFF ? 0xFFFFFFFFu : type); }
    void SetClipboardText(const char* text) override { native::SetClipboardText(text != nullptr ? text : ""); }
    int GetClipboardText(char* buffer, int size) override { return native::GetClipboardText(buffer, size); }

private:
    Known windows[kMaxNativeWindows];

    // Null means the window has no slot, either because it was never given one or because it is
    // already destroyed; callers then do nothing or report failure.
    Known* Find(HWND window);
    Known* Find(int id) { return Find(static_cast<HWND>(id)); }
    native::WindowDescription Describe(Known& known, const NativeWindow& window);
    void Show(Known& known, const RECT& part);
    static void Translate(const native::Event& from, InputEvent* event, const Known& known);
};

Win32Driver driver;

// The native half takes a plain function as its callback, so this one leads back to the single
// driver object.
void RepaintThroughDriver(int id, const native::Box& area) { driver.Repaint(id, area); }

bool Win32Driver::Open() { return native::Open(RepaintThroughDriver); }

Known* Win32Driver::Find(HWND window) {
    for (Known& known : windows)
        if (known.used && known.handle == window) return &known;
    return nullptr;
}

// Besides filling the description this updates the slot: Show, Repaint and Translate all rely on
// the `shown` stored here, so each change of geometry must pass through it. With the rect's origin
// at (100, 50) and shown {4, 23, 204, 123}, the client box becomes {104, 73, 304, 173} on the
// screen.
native::WindowDescription Win32Driver::Describe(Known& known, const NativeWindow& window) {
    known.shown = ShownPart(window);
    known.surface = window.surface;
    native::WindowDescription description;
    description.id = HandleValue(window.window);
    description.title = window.title;
    description.client = native::Box{window.rect.left + known.shown.left, window.rect.top + known.shown.top,
                                     window.rect.left + known.shown.right, window.rect.top + known.shown.bottom};
    description.visible = window.visible;
    description.topmost = window.topmost;
    description.decorated = window.decorated;
    description.accessory = window.accessory;
    description.ownerId = HandleValue(window.owner);
    description.cursor = window.cursor;
    int width = 0, height = 0;
    const Pixel* pixels = window.icon != HICON{} ? GetIconPixels(window.icon) : nullptr;
    // The icon is passed on only when its pixels and a positive size are both there; otherwise the
    // description keeps its defaults.
    if (pixels != nullptr && GetIconSize(window.icon, &width, &height) && width > 0 && height > 0) {
        description.iconPixels = pixels;
        description.iconWidth = width;
        description.iconHeight = height;
    }
    return description;
}

void Win32Driver::WindowCreated(const NativeWindow& window) {
    Known* known = nullptr;
    for (Known& candidate : windows)
        if (!candidate.used) {
            known = &candidate;
            break;
        }
    // A window beyond the table's size gets no native window, and later calls for it find no slot
    // and are ignored.
    if (known == nullptr) {
        Warn("win32: more than %d top-level windows", kMaxNativeWindows);
        return;
    }
    *known = Known{true, window.window, {}, nullptr};
    // The slot is claimed before the native call, because Describe writes into it and a repaint
    // during creation must be able to find it. If creation fails, the slot is freed again.
    if (!native::CreateWindowFor(Describe(*known, window))) {
        Warn("win32: no native window for \"%s\"", window.title);
        *known = Known{};
    }
}

void Win32Driver::WindowDestroyed(HWND window) {
    Known* known = Find(window);
    if (known == nullptr) return;
    *known = Known{};
    // The slot is emptied first, so a repaint or event that still arrives for this window finds
    // nothing and its surface is not touched.
    native::DestroyWindowFor(HandleValue(window));
}

void Win32Driver::WindowChanged(const NativeWindow& window) {
    Known* known = Find(window.window);
    if (known != nullptr) native::ChangeWindow(Describe(*known, window));
}

void Win32Driver::Present(const NativeWindow& window) {
    Known* known = Find(window.window);
    if (known == nullptr || window.surface == nullptr) return;
    // The window may have been given another surface since it was last described, and later
    // repaints must read the new one.
    known->surface = window.surface;
    Show(*known, window.surface->dirty);
}

// `part` is in surface coordinates; what lies outside the shown part (a
// dialog's own caption and frame) is not on screen.
void Win32Driver::Show(Known& known, const RECT& part) {
    const Surface* surface = known.surface;
    if (surface == nullptr || surface->width <= 0 || surface->height <= 0) return;
    // Intersects `part` with the shown area. With shown {4, 23, 204, 123}, a part {0, 0, 50, 60}
    // leaves {4, 23, 50, 60}, which is 46 by 37 pixels and lands at (0, 0) of the client area.
    int left = part.left > known.shown.left ? part.left : known.shown.left;
    int top = part.top > known.shown.top ? part.top : known.shown.top;
    int right = part.right < known.shown.right ? part.right : known.shown.right;
    int bottom = part.bottom < known.shown.bottom ? part.bottom : known.shown.bottom;
    // The shown area can reach past the surface when their sizes differ; these limits keep the
    // pixel pointer and the rows read from it inside the surface.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > surface->width) right = surface->width;
    if (bottom > surface->height) bottom = surface->height;
    if (right <= left || bottom <= top) return;
    // The full surface width is passed as the distance between rows, because the part copied may
    // be narrower. The target position is relative to the client area, hence the subtraction.
    native::ShowPixels(HandleValue(known.handle), surface->Row(top) + left, surface->width, right - left, bottom - top,
                       left - known.shown.left, top - known.shown.top);
}

// Windows asks for a part of the client area: the surface has it.
void Win32Driver::Repaint(int id, const native::Box& area) {
    Known* known = Find(id);
    if (known == nullptr) return;
    // Client coordinates become surface coordinates by adding shown's origin; Show takes it off
    // again for the target.
    int x = known->shown.left, y = known->shown.top;
    Show(*known, RECT{static_cast<int16_t>(area.left + x), static_cast<int16_t>(area.top + y),
                      static_cast<int16_t>(area.right + x), static_cast<int16_t>(area.bottom + y)});
}

void Win32Driver::Translate(const native::Event& from, InputEvent* event, const Known& known) {
    using Kind = InputEvent::Kind;
    // Indexed by the number of the native kind, so the order must match native::Event::Kind. A
    // kind added there needs its entry here, or the lookup goes wrong or runs past the end.
    static constexpr Kind kKinds[] = {Kind::None,    Kind::MouseMove, Kind::ButtonDown,  Kind::ButtonUp,    Kind::Wheel,
                                      Kind::KeyDown, Kind::KeyUp,     Kind::WindowMoved, Kind::CloseRequest};
    *event = InputEvent{};
    event->kind = kKinds[static_cast<int>(from.kind)];
    event->window = known.handle;
    event->x = from.x;
    event->y = from.y;
    // A move reports where the window layer's rectangle now starts.
    if (event->kind == Kind::WindowMoved) {
        // The reverse of the sum in Describe: a client origin at (104, 73) with shown starting at
        // (4, 23) reports (100, 50).
        event->x -= known.shown.left;
        event->y -= known.shown.top;
    }
    event->button = from.button;
    event->wheelSteps = from.wheelSteps;
    event->virtualKey = static_cast<UINT>(from.virtualKey);
    static_assert(sizeof event->text == sizeof from.text);
    std::memcpy(event->text, from.text, sizeof event->text);
    event->text[sizeof event->text - 1] = '\0';
    event->shift = from.shift;
    event->control = from.control;
    event->alt = from.alt;
    // The age is taken off our own clock, so the event carries the time it happened: taken at
    // 10000 with an age of 30, it is stamped 9970.
    event->atMilliseconds = NowMilliseconds() - from.ageMilliseconds;
}

// Pending events come first, even when the deadline has already passed. A negative deadline means
// there is none.
DisplayDriver::WaitResult Win32Driver::WaitForEvent(int64_t deadline, InputEvent* event) {
    for (;;) {
        native::Event from;
        while (native::TakeEvent(&from)) {
            const Known* known = Find(from.id);
            if (known == nullptr) continue;  // for a window already gone
            Translate(from, event, *known);
            return WaitResult::Event;
        }
        bool anyWindow = false;
        for (const Known& known : windows) anyWindow = anyWindow || known.used;
        // With no deadline and no window, nothing is left to wait for, and the wait below would
        // have no limit.
        if (deadline < 0 && !anyWindow) return WaitResult::Never;
        int64_t now = NowMilliseconds();
        if (deadline >= 0 && now >= deadline) return WaitResult::Deadline;
        // Waits only for the time left, 800 ms for a deadline of 5000 at 4200. Waking does not
        // promise an event for us, so the loop checks everything again.
        native::AwaitMessages(deadline < 0 ? -1 : deadline - now);
    }
}

// True means the request was passed on, not that the window has moved; false means it has no
// native window.
bool Win32Driver::BeginNativeMove(HWND window, int screenX, int screenY) {
    if (Find(window) == nullptr) return false;
    native::BeginMove(HandleValue(window), screenX, screenY);
    return true;
}

}  // namespace

bool Install() {
    // Registration comes first, so on failure the display and clock in use stay as they were.
    if (!driver.Open()) {
        std::fprintf(stderr, "win32 display: cannot register its window class\n");
        return false;
    }
    InstallDisplay(&driver);
    UseRealTime();
    return true;
}

}  // namespace platform::win32
