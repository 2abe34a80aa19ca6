// Painting: DCs for a window's client area or whole window, the invalid
// areas that become WM_PAINT, the frames that become WM_NCPAINT, and the
// presentation of dirty surfaces before the program waits.
#include "platform/gdi/device_context.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

// Right and bottom are exclusive, and an inverted rectangle counts as empty too: {10, 0, 5, 20}
// covers nothing.
bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// False once a search found nothing to paint, until a frame or a client
// area is marked again: the loop looks for paints at every pass, and most
// passes (a tick's) find none. Showing a window marks it whole.
bool paintsMaybeDue = true;

// Rectangles that only touch share nothing: {0, 0, 10, 10} and {10, 0, 20, 10} give left 10 and
// right 10. An empty result is normalised to all zeros.
RECT Intersection(const RECT& a, const RECT& b) {
    RECT result{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
                a.bottom < b.bottom ? a.bottom : b.bottom};
    if (IsEmpty(result)) return RECT{};
    return result;
}

// The smallest rectangle around both, so it may cover ground that neither has. Empty operands are
// skipped first: the formula alone would stretch {10, 10, 20, 20} merged with {0, 0, 0, 0} to {0,
// 0, 20, 20}.
RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
                a.bottom > b.bottom ? a.bottom : b.bottom};
}

RECT Offset(RECT rect, int dx, int dy) {
    rect.left = static_cast<int16_t>(rect.left + dx);
    rect.right = static_cast<int16_t>(rect.right + dx);
    rect.top = static_cast<int16_t>(rect.top + dy);
    rect.bottom = static_cast<int16_t>(rect.bottom + dy);
    return rect;
}

// Only the width and height come from the window's rectangle, whose position is relative to the
// screen or the parent; SurfaceOrigin supplies the position within the shared surface.
RECT WindowInSurface(const Window& window) {
    POINT origin = SurfaceOrigin(window);
    return RECT{origin.x, origin.y, static_cast<int16_t>(origin.x + window.rect.right - window.rect.left),
                static_cast<int16_t>(origin.y + window.rect.bottom - window.rect.top)};
}

// What of a window can be seen through its ancestors' client areas.
RECT VisibleInSurface(const Window& window, RECT rect) {
    // A child at {50, 40, 150, 140} in a parent whose client area is {4, 20, 104, 120} on the
    // surface is cut to {50, 40, 104, 120}, then cut again by the next ancestor. A top-level
    // window skips the loop. Siblings that overlap do not clip each other.
    for (const Window* current = &window; !IsTopLevel(*current);) {
        const Window* parent = Lookup(current->parent);
        if (parent == nullptr) break;
        POINT origin = SurfaceOrigin(*parent);
        rect = Intersection(rect, Offset(ClientRectInWindow(*parent), origin.x, origin.y));
        current = parent;
    }
    return rect;
}

// Children draw into the surface of their top-level window, so the lookup goes through that
// window.
Surface* SurfaceOf(HWND handle) {
    Window* top = Lookup(TopLevelOf(handle));
    return top != nullptr ? top->surface.get() : nullptr;
}

// Builds the target in surface coordinates. With the window at (10, 30) on the surface and its
// client area at {3, 3, 97, 47} within it, the client DC has its origin at (13, 33) and at most
// {13, 33, 107, 77} as its clip. The caller gives the DC back through ReleaseDC or EndPaint.
HDC DcFor(HWND handle, bool wholeWindow) {
    Window* window = Lookup(handle);
    Surface* surface = SurfaceOf(handle);
    if (window == nullptr || surface == nullptr) return HDC{};
    RECT area = WindowInSurface(*window);
    if (!wholeWindow) {
        RECT client = ClientRectInWindow(*window);
        area = Offset(client, area.left, area.top);
    }
    DcTarget target;
    target.surface = surface;
    target.originX = area.left;
    target.originY = area.top;
    target.clip = VisibleInSurface(*window, area);
    return AcquireDc(target);
}

// The visitor may send messages, so every step looks its windows up again.
template <typename Visit>
void ForEachInTree(HWND handle, Visit&& visit) {
    Window* window = Lookup(handle);
    if (window == nullptr || !window->visible) return;
    // A false answer skips this window's children only. After a true one the window is looked up
    // again before its child list is read.
    if (!visit(*window) || (window = Lookup(handle)) == nullptr) return;
    for (HWND child = window->firstChild; Lookup(child) != nullptr;) {
        // Read before the visit, since the child and its links may be gone afterwards.
        HWND next = Lookup(child)->nextSibling;
        ForEachInTree(child, visit);
        child = next;
    }
}

// Visits every visible window, parents before children; stops when the
// visitor answers false.
template <typename Visit>
void ForEachVisible(Visit&& visit) {
    bool going = true;
    for (int i = 0; i < TopLevelCount() && going; ++i)
        ForEachInTree(TopLevelAt(i), [&](Window& window) {
            // ForEachInTree prunes only one subtree on false, so siblings still arrive here; the
            // flag turns them away without calling the visitor.
            if (going) going = visit(window);
            return going;
        });
}

// Child rectangles are in the parent's client coordinates, the same as clientArea. A child that is
// touched at all is marked whole, and InvalidateWhole carries the marking down to its own
// children. No message is sent, so the references stay valid.
void InvalidateChildren(Window& parent, const RECT& clientArea) {
    for (HWND child = parent.firstChild; Lookup(child) != nullptr; child = Lookup(child)->nextSibling) {
        Window& window = *Lookup(child);
        if (IsEmpty(Intersection(window.rect, clientArea))) continue;
        InvalidateWhole(child);
    }
}

}  // namespace

void InvalidateWhole(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    // Comes first because InvalidateRect returns early for an empty client area; a window that is
    // all frame still gets its WM_NCPAINT.
    NeedFrame(*window);
    InvalidateRect(handle, nullptr, TRUE);
}

void NeedFrame(Window& window) {
    window.frameNeeded = true;
    paintsMaybeDue = true;
}

// Parents before children, and each window's frame before its client area:
// a parent's WM_PAINT erases what lies under its children, so their frames
// are painted after it. Sends the frame paints that are due on the way and
// answers the first window whose client area waits for WM_PAINT.
bool FindPendingPaint(HWND* found) {
    *found = HWND{};
    if (!paintsMaybeDue) return false;
    // Every frame message may change the tree, so the search starts over after it. With a parent
    // and child both fully marked, the first pass sends the parent's WM_NCPAINT and the second
    // answers the parent; once that is validated, the next call does the same for the child.
    for (;;) {
        HWND due{};
        bool frame = false;
        ForEachVisible([&](Window& window) {
            if (!window.frameNeeded && IsEmpty(window.invalid)) return true;
            due = window.handle;
            frame = window.frameNeeded;
            return false;
        });
        Window* window = Lookup(due);
        // A full pass without a find leaves due empty, and only then may the flag be lowered.
        if (window == nullptr) {
            paintsMaybeDue = false;
            return false;
        }
        if (!frame) {
            *found = due;
            return true;
        }
        // Cleared before the message, so that a NeedFrame made by the procedure is kept for the
        // next pass.
        window->frameNeeded = false;
        SendMessage(due, WM_NCPAINT, 1, 0);
    }
}

// Leaves frameNeeded alone: the frame is tracked apart from the client area.
void ValidateAll(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    window->invalid = RECT{};
    window->eraseNeeded = false;
}

void PresentDirtySurfaces() {
    for (int i = 0; i < TopLevelCount(); ++i) {
        Window* window = Lookup(TopLevelAt(i));
        if (window == nullptr || !window->surface || IsEmpty(window->surface->dirty)) continue;
        if (window->visible) {
            // What a present needs, without the rest of the description.
            NativeWindow native;
            native.window = window->handle;
            native.rect = window->rect;
            native.visible = true;
            native.surface = window->surface.get();
            Display().Present(native);
        }
        // Dirt on a hidden window is dropped unpresented; ShowWindow marks the window whole when
        // it appears again.
        window->surface->ClearDirty();
    }
}

// The surface pointer is borrowed: the window keeps ownership. The z-index is -1 until the window
// is in the top-level list.
NativeWindow DescribeForDriver(const Window& window) {
    NativeWindow native;
    native.window = window.handle;
    native.title = window.title;
    native.rect = window.rect;
    native.client = ClientRectInWindow(window);
    native.zIndex = ZIndexOf(window.handle);
    native.visible = window.visible;
    native.topmost = (window.extendedStyle & WS_EX_TOPMOST) != 0;
    native.decorated = (window.style & WS_SYSMENU) != 0 || (window.extendedStyle & WS_EX_DLGMODALFRAME) != 0;
    native.modal = native.decorated && Lookup(window.owner) != nullptr;
    native.enabled = window.enabled;
    native.accessory = (window.extendedStyle & WS_EX_TOOLWINDOW) != 0;
    native.owner = window.owner;
    WindowClass* windowClass = ClassOf(window);
    if (windowClass != nullptr) native.icon = windowClass->info.icon;
    if (windowClass != nullptr) native.cursor = HandleValue(windowClass->info.cursor);
    native.surface = window.surface.get();
    return native;
}

// Children are skipped, as they are shown only as part of their top-level surface.
void NotifyDriver(HWND handle) {
    Window* window = Lookup(handle);
    if (window != nullptr && IsTopLevel(*window)) Display().WindowChanged(DescribeForDriver(*window));
}

}  // namespace platform

using namespace platform;

HDC GetDC(HWND window) { return DcFor(window, false); }

HDC GetWindowDC(HWND window) { return DcFor(window, true); }

int ReleaseDC(HWND, HDC dc) { return ReleaseDcHandle(dc) ? 1 : 0; }

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    Window* window = Lookup(handle);
    if (window == nullptr || paint == nullptr) return HDC{};
    // Both marks are copied before ValidateAll clears them. Validating before WM_ERASEBKGND lets
    // an InvalidateRect made during the erase survive for the next paint.
    RECT invalid = window->invalid;
    bool erase = window->eraseNeeded;
    ValidateAll(handle);
    HDC dc = GetDC(handle);
    *paint = PAINTSTRUCT{dc, erase ? TRUE : FALSE, invalid};
    // A nonzero answer means the background was erased, so paint->erase becomes FALSE; zero leaves
    // TRUE, telling the program to erase it itself.
    if (erase && dc != HDC{}) paint->erase = SendMessage(handle, WM_ERASEBKGND, HandleValue(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    return ReleaseDC(handle, paint->dc) != 0 ? TRUE : FALSE;
}

void InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    RECT client = ClientRectInWindow(*window);
    RECT whole{0, 0, static_cast<int16_t>(client.right - client.left),
               static_cast<int16_t>(client.bottom - client.top)};
    // Clipped to the client area: for a client of 100 by 50, {80, 40, 200, 60} becomes {80, 40,
    // 100, 50}. A rectangle wholly outside marks nothing.
    RECT area = rect != nullptr ? Intersection(*rect, whole) : whole;
    if (IsEmpty(area)) return;
    window->invalid = Union(window->invalid, area);
    paintsMaybeDue = true;
    // The request accumulates: a later call with FALSE does not withdraw it; ValidateAll does.
    if (erase) window->eraseNeeded = true;
    InvalidateChildren(*window, area);
}

void ValidateRect(HWND handle, const RECT*) { ValidateAll(handle); }

BOOL UpdateWindow(HWND handle) {
    if (Lookup(handle) == nullptr) return FALSE;
    ForEachInTree(handle, [](Window& window) {
        HWND each = window.handle;
        if (window.frameNeeded) {
            window.frameNeeded = false;
            SendMessage(each, WM_NCPAINT, 1, 0);
        }
        // The frame message may have destroyed the window, so the reference is not used beyond
        // this point.
        Window* again = Lookup(each);
        if (again != nullptr && !IsEmpty(again->invalid)) {
            SendMessage(each, WM_PAINT, 0, 0);
            // Clears what is left when the procedure did not call BeginPaint, so the same area is
            // not painted again from the loop.
            ValidateAll(each);
        }
        return Lookup(each) != nullptr;
    });
    return TRUE;
}

BOOL WriteWindowPng(HWND handle, const char* path) {
    Window* window = Lookup(handle);
    Surface* surface = SurfaceOf(handle);
    if (window == nullptr || surface == nullptr || path == nullptr) return FALSE;
    // For a child this writes just its part of the top-level surface, frame included.
    return WriteSurfacePng(*surface, WindowInSurface(*window), path) ? TRUE : FALSE;
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (count <= 0 || indexes == nullptr || colors == nullptr) return;
    bool changed = false;
    // StoreSysColor stands on the left of the || so that it runs for every entry, even after one
    // has already changed.
    for (int i = 0; i < count; ++i) changed = StoreSysColor(indexes[i], colors[i]) || changed;
    if (!changed) return;
    // The list is taken first: a window's answer may create or destroy windows.
    HWND windows[kMaxWindows];
    int windowCount = TopLevelCount();
    for (int i = 0; i < windowCount; ++i) windows[i] = TopLevelAt(i);
    for (int i = 0; i < windowCount; ++i)
        if (IsWindow(windows[i])) SendMessage(windows[i], WM_SYSCOLORCHANGE, 0, 0);
    // A second round, so every listed window has handled the colour change before any is marked.
    // Children are reached through InvalidateWhole.
    for (int i = 0; i < windowCount; ++i)
        if (IsWindow(windows[i])) InvalidateWhole(windows[i]);
}
