// Window classes and windows: creation, destruction, the tree of parents and
// children, position, size, visibility, text and the extra words. Painting,
// input and the message queue live beside this file.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/system/log.h"
#include "platform/user/dialog_state.h"
#include "platform/user/internal.h"
#include "platform/utf8.h"

using namespace platform;

namespace {

// Cut on a character boundary, as every text getter and setter cuts.
void CopyText(char* target, size_t size, const char* text) {
    // The size must be at least 1, as one byte is kept for the terminator: a 64-byte target holds
    // up to 63 bytes of text. Null is stored as an empty string.
    if (text == nullptr) text = "";
    size_t length = Utf8CutBytes(text, std::strlen(text), size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

// Appends at the tail, so siblings stand in order of creation. The child's nextSibling is not
// written: it has to be empty already, as in a newly allocated slot.
void LinkChild(Window& parent, Window& child) {
    child.parent = parent.handle;
    child.previousSibling = parent.lastChild;
    if (Window* last = Lookup(parent.lastChild)) last->nextSibling = child.handle;
    else parent.firstChild = child.handle;
    parent.lastChild = child.handle;
}

// Joins the two neighbours, or moves the parent's end of the list when there is none on that side.
// Taking B out of A, B, C sets A's next to C and C's previous to A; taking A out makes B the first
// child. The child's own links stay as they were, since ReleaseSlot frees it right after.
void UnlinkChild(Window& child) {
    Window* parent = Lookup(child.parent);
    if (parent == nullptr) return;
    if (Window* previous = Lookup(child.previousSibling)) previous->nextSibling = child.nextSibling;
    else parent->firstChild = child.nextSibling;
    if (Window* next = Lookup(child.nextSibling)) next->previousSibling = child.previousSibling;
    else parent->lastChild = child.previousSibling;
}

// A window owned by a topmost window stands in the topmost layer too, so a
// dialog of an always-on-top window is never hidden behind its owner.
DWORD LayerStyle(DWORD extendedStyle, HWND owner) {
    // One level is enough at creation: an owner that took the bit from its own owner already has
    // it in its style and passes it on.
    const Window* ownerWindow = Lookup(owner);
    if (ownerWindow != nullptr && (ownerWindow->extendedStyle & WS_EX_TOPMOST) != 0)
        return extendedStyle | WS_EX_TOPMOST;
    return extendedStyle;
}

// Fills the slot without sending a message. It fails only for a child whose parent is gone, and
// does so before anything is linked, so the caller need only free the slot. For a top-level window
// the parent argument is the owner, and the id is not stored.
bool SetUpWindow(Window& window, WindowClass& windowClass, int classIndex, DWORD extendedStyle, const char* title,
                 DWORD style, RECT rect, HWND parent, UINT id, HINSTANCE instance) {
    window.classIndex = classIndex;
    window.procedure = windowClass.info.procedure;
    // The window starts hidden whatever was asked for; ShowWindow later sets this bit together
    // with the visible flag.
    window.style = style & ~WS_VISIBLE;
    window.instance = instance;
    window.rect = rect;
    window.enabled = (style & WS_DISABLED) == 0;
    CopyText(window.title, sizeof window.title, title);
    if (style & WS_CHILD) {
        Window* parentWindow = Lookup(parent);
        if (parentWindow == nullptr) return false;
        window.id = id;
        window.extendedStyle = extendedStyle;
        LinkChild(*parentWindow, window);
    } else {
        // Unlike a child's parent, a dead owner is no failure: the window is simply created
        // without one.
        window.owner = Lookup(parent) != nullptr ? parent : HWND{};
        window.extendedStyle = LayerStyle(extendedStyle, window.owner);
        window.surface = std::make_unique<Surface>();
        window.surface->Resize(rect.right - rect.left, rect.bottom - rect.top);
        // Must come before the driver is told, because the description includes the z-index, which
        // is -1 for a window not yet in the list.
        AddTopLevel(window.handle);
        Display().WindowCreated(DescribeForDriver(window));
    }
    return true;
}

// The last step of destruction. The window leaves its list while its handle still resolves, then
// the slot is freed; the children must be gone by now, which FreeTree sees to.
void ReleaseSlot(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    if (IsTopLevel(*window)) {
        RemoveTopLevel(handle);
        Display().WindowDestroyed(handle);
    } else {
        UnlinkChild(*window);
    }
    FreeWindow(*window);
}

// A negative size becomes zero, so x 10 with width -5 gives left and right both 10, an empty
// rectangle and not an inverted one.
RECT MakeRect(int x, int y, int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    return RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                static_cast<int16_t>(y + height)};
}

// Owned top-level windows go before their owner, as they would be unusable
// without it.
void DestroyOwnedWindows(HWND owner) {
    // Each DestroyWindow changes the list and runs window procedures, so the scan restarts from
    // index 0 after every hit. Windows already being destroyed are passed over: DestroyWindow
    // refuses them, and picking one again and again would never end.
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < TopLevelCount(); ++i) {
            Window* window = Lookup(TopLevelAt(i));
            if (window != nullptr && window->owner == owner && !window->destroying) {
                DestroyWindow(window->handle);
                found = true;
                break;
            }
        }
    }
}

// First phase of destruction: WM_DESTROY goes to the parent, then to its children, while the
// handles are still valid. Nothing is freed here; FreeTree does that afterwards.
void SendDestroy(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    // Set before the message, so a DestroyWindow on the same handle from inside the procedure
    // returns FALSE instead of starting over.
    window->destroying = true;
    SendMessage(handle, WM_DESTROY, 0, 0);
    for (HWND child = Lookup(handle) ? Lookup(handle)->firstChild : HWND{}; Lookup(child);) {
        HWND next = Lookup(child)->nextSibling;
        SendDestroy(child);
        child = next;
    }
}

// Second phase: frees from the leaves up, so a window gets WM_NCDESTROY after its children are
// gone.
void FreeTree(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    // ReleaseSlot unlinks the freed child, which makes the next one firstChild. The parent is
    // looked up again because the child's messages may have destroyed it.
    while (Lookup(window->firstChild) != nullptr) {
        FreeTree(window->firstChild);
        window = Lookup(handle);
        if (window == nullptr) return;
    }
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    // After WM_NCDESTROY, so that a timer set during that message is removed too, and before the
    // handle goes dead.
    KillWindowTimers(handle);
    ForgetWindowInput(handle);
    ReleaseSlot(handle);
}

bool PositionChanged(const RECT& before, const RECT& after) {
    return before.left != after.left || before.top != after.top;
}

// Compares extents, not edges: going from {0, 0, 10, 10} to {5, 5, 15, 15} is a move but no change
// of size.
bool SizeChanged(const RECT& before, const RECT& after) {
    return before.right - before.left != after.right - after.left ||
           before.bottom - before.top != after.bottom - after.top;
}

// The one place where an existing window gets a new rectangle. State, surface, driver and paint
// marks are all brought up to date before the first message, so a procedure that asks for the
// geometry sees the new values.
void ApplyRect(HWND handle, RECT rect, bool repaint) {
    Window* window = Lookup(handle);
    if (window == nullptr) return;
    RECT before = window->rect;
    window->rect = rect;
    if (window->surface) window->surface->Resize(rect.right - rect.left, rect.bottom - rect.top);
    if (IsTopLevel(*window)) NotifyDriver(handle);
    // A change of size marks the window even when the caller asked for no repaint; a pure move
    // does so only on request.
    if (repaint || SizeChanged(before, rect)) InvalidateWhole(handle);
    // The child may have uncovered a part of its parent, so the parent is marked as well.
    if (!IsTopLevel(*window) && repaint) InvalidateRect(window->parent, nullptr, TRUE);
    if (PositionChanged(before, rect)) {
        RECT client = ClientRectInWindow(*window);
        // Carries the client area's corner, not the window's: left 100 with a client offset of 4
        // sends 104. The cast to WORD keeps the 16-bit pattern of a negative coordinate.
        SendMessage(handle, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
    }
    // WM_MOVE may have destroyed or resized the window, so WM_SIZE takes its numbers from a fresh
    // lookup.
    window = Lookup(handle);
    if (window != nullptr && SizeChanged(before, rect)) {
        RECT client = ClientRectInWindow(*window);
        SendMessage(
            handle, WM_SIZE, 0,
            MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
    }
}

// The style bit is changed before the raise, so the window comes to the front of its new layer and
// the driver then reads the new bit and z-index. Leaving the topmost layer also puts the window in
// front of the ordinary ones.
void ChangeLayer(Window& window, HWND insertAfter) {
    bool topmost = insertAfter == HWND_TOPMOST;
    if (topmost) window.extendedStyle |= WS_EX_TOPMOST;
    else window.extendedStyle &= ~WS_EX_TOPMOST;
    RaiseTopLevel(window.handle);
    NotifyDriver(window.handle);
}

}  // namespace

BOOL RegisterClass(const WNDCLASS* windowClass) {
    if (windowClass == nullptr || windowClass->className == nullptr || windowClass->procedure == nullptr ||
        FindClass(windowClass->className) != nullptr)
        return FALSE;
    // A name that does not fit with its terminator is refused, not cut: a shortened name would no
    // longer match the one callers look up. The longest allowed is 63 bytes.
    if (std::strlen(windowClass->className) >= sizeof(WindowClass::name)) return FALSE;
    int index = 0;
    WindowClass* slot = AllocateClass(&index);
    if (slot == nullptr) return FALSE;
    slot->used = true;
    slot->info = *windowClass;
    CopyText(slot->name, sizeof slot->name, windowClass->className);
    // Points at the table's own copy, so the caller's string need not outlive the call.
    slot->info.className = slot->name;
    // The class holds its own reference to the background brush; UnregisterClass gives it back.
    if (windowClass->background != HBRUSH{}) RetainObject(AsObject(windowClass->background));
    return TRUE;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) return FALSE;
    // A class with live top-level windows stays registered.
    for (int i = 0; i < TopLevelCount(); ++i) {
        Window* window = Lookup(TopLevelAt(i));
        if (window != nullptr && ClassOf(*window) == windowClass) return FALSE;
    }
    if (windowClass->info.background != HBRUSH{}) ReleaseObject(AsObject(windowClass->info.background));
    *windowClass = WindowClass{};
    return TRUE;
}

// The className in the copy points into the class table, so it is good only while the class stays
// registered.
BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* info) {
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr || info == nullptr) return FALSE;
    *info = windowClass->info;
    return TRUE;
}

// Only the handle is carried past the first message, because a procedure may destroy the window it
// is being told about. An empty handle means that creation failed or was refused.
HWND CreateWindowEx(DWORD extendedStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT menuOrId, HINSTANCE instance, LPARAM createParam) {
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) return HWND{};
    // Checked before a slot is taken, so a child without a live parent leaves nothing to undo.
    if ((style & WS_CHILD) && Lookup(parent) == nullptr) return HWND{};
    Window* window = AllocateWindow();
    if (window == nullptr) {
        Warn("CreateWindowEx: the window table is full");
        return HWND{};
    }
    HWND handle = window->handle;
    if (!SetUpWindow(*window, *windowClass, ClassIndexOf(windowClass), extendedStyle, title, style,
                     MakeRect(x, y, width, height), parent, menuOrId, instance)) {
        FreeWindow(*window);
        return HWND{};
    }
    // Zero refuses the window. It is taken down by FreeTree alone, so it gets WM_NCDESTROY but no
    // WM_DESTROY, as WM_CREATE was not sent.
    if (SendMessage(handle, WM_NCCREATE, 0, createParam) == 0) {
        if (Lookup(handle) != nullptr) FreeTree(handle);
        return HWND{};
    }
    // By now the window counts as created, so a refusal goes through the full DestroyWindow with
    // both messages.
    if (SendMessage(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return HWND{};
    }
    // The procedure may have destroyed the window during WM_CREATE and still have answered
    // success.
    if (Lookup(handle) == nullptr) return HWND{};
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOWNORMAL);
    return handle;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, UINT menuOrId, HINSTANCE instance, LPARAM createParam) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId, instance, createParam);
}

// Order matters: owned windows first, then hiding, then WM_DESTROY down the tree, then freeing
// from the leaves up. Returns FALSE for a dead handle or one whose destruction is already under
// way.
BOOL DestroyWindow(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr || window->destroying) return FALSE;
    if (IsTopLevel(*window)) DestroyOwnedWindows(handle);
    // The procedures of the owned windows may have destroyed this one already, which counts as
    // success.
    if (Lookup(handle) == nullptr) return TRUE;
    if (Lookup(handle)->visible) ShowWindow(handle, SW_HIDE);
    SendDestroy(handle);
    FreeTree(handle);
    return TRUE;
}

BOOL IsWindow(HWND handle) { return Lookup(handle) != nullptr ? TRUE : FALSE; }

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND handle, int command) {
    Window* window = Lookup(handle);
    if (window == nullptr) return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    // Nothing changes, so no message is sent and nothing is repainted; showing a visible top-level
    // window can still activate it.
    if (show == window->visible) {
        if (show && IsTopLevel(*window) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA)
            SetActiveWindow(handle);
        return wasVisible;
    }
    // The flag and the style bit change together, and before WM_SHOWWINDOW, so the procedure
    // already sees the new state.
    window->visible = show;
    if (show) window->style |= WS_VISIBLE;
    else window->style &= ~WS_VISIBLE;
    SendMessage(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    window = Lookup(handle);
    if (window == nullptr) return wasVisible;
    if (IsTopLevel(*window)) NotifyDriver(handle);
    else InvalidateRect(window->parent, nullptr, TRUE);
    if (!show) {
        // A hidden window must not stay active.
        if (Input().active == handle) SetActiveWindow(HWND{});
        return wasVisible;
    }
    InvalidateWhole(handle);
    if (IsTopLevel(*window) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA) SetActiveWindow(handle);
    return wasVisible;
}

// A visible window inside a hidden parent is not visible: every window up to and including the
// top-level one must have its flag set. A dead handle gives FALSE.
BOOL IsWindowVisible(HWND handle) {
    for (Window* window = Lookup(handle); window != nullptr; window = Lookup(window->parent)) {
        if (!window->visible) return FALSE;
        if (IsTopLevel(*window)) return TRUE;
    }
    return FALSE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    if (Lookup(handle) == nullptr) return FALSE;
    ApplyRect(handle, MakeRect(x, y, width, height), repaint != FALSE);
    return TRUE;
}

// Applies the layer, then the rectangle, then visibility, then the frame mark. The later steps go
// by handle or look the window up again, as the earlier ones may have sent messages.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* window = Lookup(handle);
    if (window == nullptr) return FALSE;
    if (!(flags & SWP_NOZORDER) && IsTopLevel(*window)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) ChangeLayer(*window, insertAfter);
        else if (insertAfter == HWND_TOP && TopLevelAt(0) != handle) {
            // Skipped for the window already in front, so the driver is not told of a raise that
            // changes nothing.
            RaiseTopLevel(handle);
            Display().WindowRaised(handle);
        }
    }
    RECT rect = window->rect;
    // The two steps build one rectangle for a single ApplyRect. From {10, 10, 110, 60} with x 30,
    // y 40, width 200 and height 80, the move gives {30, 40, 130, 90} and the size then gives {30,
    // 40, 230, 120}.
    if (!(flags & SWP_NOMOVE)) rect = MakeRect(x, y, rect.right - rect.left, rect.bottom - rect.top);
    if (!(flags & SWP_NOSIZE)) rect = MakeRect(rect.left, rect.top, width, height);
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ApplyRect(handle, rect, !(flags & SWP_NOREDRAW));
    if (flags & SWP_SHOWWINDOW) ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(handle, SW_HIDE);
    if ((flags & SWP_DRAWFRAME) && (window = Lookup(handle)) != nullptr) NeedFrame(*window);
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    Window* window = Lookup(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    // A child's stored rectangle is relative to its parent, so the result is rebuilt from the
    // screen origin: a 50 by 30 child whose corner is at (210, 120) on screen gives {210, 120,
    // 260, 150}.
    POINT origin = ScreenOrigin(*window);
    *rect = RECT{origin.x, origin.y, static_cast<int16_t>(origin.x + window->rect.right - window->rect.left),
                 static_cast<int16_t>(origin.y + window->rect.bottom - window->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    Window* window = Lookup(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    // Only the size survives: a client area of {4, 22, 104, 72} within the window is answered as
    // {0, 0, 100, 50}.
    RECT client = ClientRectInWindow(*window);
    *rect = RECT{0, 0, static_cast<int16_t>(client.right - client.left),
                 static_cast<int16_t>(client.bottom - client.top)};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
    Window* window = Lookup(handle);
    if (window == nullptr || point == nullptr) return FALSE;
    POINT origin = ScreenOrigin(*window);
    RECT client = ClientRectInWindow(*window);
    // With the window at (100, 50) on screen and its client area at (4, 22) within it, the client
    // point (10, 5) becomes (114, 77). ScreenToClient subtracts the same two offsets.
    point->x = static_cast<int16_t>(point->x + origin.x + client.left);
    point->y = static_cast<int16_t>(point->y + origin.y + client.top);
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
    Window* window = Lookup(handle);
    if (window == nullptr || point == nullptr) return FALSE;
    POINT origin = ScreenOrigin(*window);
    RECT client = ClientRectInWindow(*window);
    point->x = static_cast<int16_t>(point->x - origin.x - client.left);
    point->y = static_cast<int16_t>(point->y - origin.y - client.top);
    return TRUE;
}

// For a top-level window this is the owner, which may be empty; for a child, the real parent.
HWND GetParent(HWND handle) {
    Window* window = Lookup(handle);
    if (window == nullptr) return HWND{};
    return IsTopLevel(*window) ? window->owner : window->parent;
}

HWND GetWindow(HWND handle, UINT relation) {
    Window* window = Lookup(handle);
    if (window == nullptr) return HWND{};
    // Null for a top-level window, which then counts as both first and last of its own list.
    Window* parent = Lookup(window->parent);
    switch (relation) {
        case GW_CHILD: return window->firstChild;
        case GW_HWNDNEXT: return window->nextSibling;
        case GW_HWNDPREV: return window->previousSibling;
        case GW_HWNDFIRST: return parent != nullptr ? parent->firstChild : handle;
        case GW_HWNDLAST: return parent != nullptr ? parent->lastChild : handle;
        case GW_OWNER: return window->owner;
        default: return HWND{};
    }
}

// True at any depth. The climb ends at the top-level window, so an owner is not taken for a
// parent, and a window is not its own child.
BOOL IsChild(HWND parent, HWND handle) {
    for (Window* window = Lookup(handle); window != nullptr && !IsTopLevel(*window); window = Lookup(window->parent))
        if (window->parent == parent) return TRUE;
    return FALSE;
}

// Returns whether the window was disabled before. If the state is already as asked, no message is
// sent.
BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* window = Lookup(handle);
    if (window == nullptr) return FALSE;
    BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    bool enabled = enable != FALSE;
    if (enabled == window->enabled) return wasDisabled;
    window->enabled = enabled;
    if (enabled) window->style &= ~WS_DISABLED;
    else window->style |= WS_DISABLED;
    // Runs after the flag has changed, so the window already counts as disabled when the focus
    // moves. Focus is taken from its descendants as well, capture only from the window itself.
    if (!enabled) {
        if (Input().focus == handle || IsChild(handle, Input().focus)) MoveFocusFromDisabled(handle);
        if (Input().capture == handle) ReleaseCapture();
    }
    NotifyDriver(handle);
    SendMessage(handle, WM_ENABLE, enabled ? TRUE : FALSE, 0);
    InvalidateRect(handle, nullptr, TRUE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* window = Lookup(handle);
    return (window != nullptr && window->enabled) ? TRUE : FALSE;
}

// The named indexes read fields of the window; other indexes are byte offsets into its extra
// bytes, and one that does not leave room for two bytes gives 0.
WORD GetWindowWord(HWND handle, int index) {
    Window* window = Lookup(handle);
    if (window == nullptr) return 0;
    switch (index) {
        case GWW_ID: return static_cast<WORD>(window->id);
        case GWW_HINSTANCE: return HandleValue(window->instance);
        case GWW_HWNDPARENT: return HandleValue(GetParent(handle));
        default: break;
    }
    if (index < 0 || index + 2 > kMaxExtraBytes) return 0;
    WORD value = 0;
    // Copied bytewise because the offset may be odd.
    std::memcpy(&value, window->extraBytes + index, sizeof value);
    return value;
}

WORD SetWindowWord(HWND handle, int index, WORD value) {
    Window* window = Lookup(handle);
    if (window == nullptr) return 0;
    if (index == GWW_ID) {
        WORD previous = static_cast<WORD>(window->id);
        window->id = value;
        return previous;
    }
    // Of the named indexes only GWW_ID can be written here; another negative index changes nothing
    // and returns 0.
    if (index < 0 || index + 2 > kMaxExtraBytes) return 0;
    WORD previous = 0;
    std::memcpy(&previous, window->extraBytes + index, sizeof previous);
    std::memcpy(window->extraBytes + index, &value, sizeof value);
    return previous;
}

LONG GetWindowLong(HWND handle, int index) {
    Window* window = Lookup(handle);
    if (window == nullptr) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(window->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(window->extendedStyle);
    if (index < 0 || index + 4 > kMaxExtraBytes) return 0;
    LONG value = 0;
    std::memcpy(&value, window->extraBytes + index, sizeof value);
    return value;
}

LONG SetWindowLong(HWND handle, int index, LONG value) {
    Window* window = Lookup(handle);
    if (window == nullptr) return 0;
    // Read before the write, by the same index rules as GetWindowLong. A return of 0 can mean a
    // previous value of 0 or an index out of range.
    LONG previous = GetWindowLong(handle, index);
    if (index == GWL_STYLE) window->style = static_cast<DWORD>(value);
    else if (index == GWL_EXSTYLE) window->extendedStyle = static_cast<DWORD>(value);
    else if (index >= 0 && index + 4 <= kMaxExtraBytes) std::memcpy(window->extraBytes + index, &value, sizeof value);
    else return 0;
    return previous;
}

BOOL SetWindowText(HWND handle, const char* text) {
    if (Lookup(handle) == nullptr) return FALSE;
    // Goes through the message so that a control's procedure can handle its own text. Null is sent
    // as an empty string.
    return SendMessage(handle, WM_SETTEXT, 0, MakeFarPointer(text != nullptr ? text : "")) != 0 ? TRUE : FALSE;
}

int GetWindowText(HWND handle, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    // Terminated before anything else, so the caller can read the buffer even when the handle is
    // dead.
    buffer[0] = '\0';
    if (Lookup(handle) == nullptr) return 0;
    return static_cast<int>(SendMessage(handle, WM_GETTEXT, static_cast<WPARAM>(size), MakeFarPointer(buffer)));
}

int GetWindowTextLength(HWND handle) {
    if (Lookup(handle) == nullptr) return 0;
    return static_cast<int>(SendMessage(handle, WM_GETTEXTLENGTH, 0, 0));
}

int GetClassName(HWND handle, char* buffer, int size) {
    Window* window = Lookup(handle);
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    WindowClass* windowClass = window != nullptr ? ClassOf(*window) : nullptr;
    if (windowClass == nullptr) return 0;
    // snprintf returns the full length even when it cuts, so that case is answered with what fits:
    // "Button" into 4 bytes leaves "But" and returns 3.
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", windowClass->name) >= size
               ? size - 1
               : static_cast<int>(std::strlen(buffer));
}

// Walks front to back, so the first visible window containing the point wins and those behind it
// are not asked. Right and bottom are exclusive: with right at 100, x 99 hits and x 100 misses.
HWND WindowFromPoint(POINT point) {
    for (int i = 0; i < TopLevelCount(); ++i) {
        HWND top = TopLevelAt(i);
        Window* window = Lookup(top);
        if (window == nullptr || !window->visible) continue;
        const RECT& r = window->rect;
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        return DeepestChildAt(top, point);
    }
    return HWND{};
}
