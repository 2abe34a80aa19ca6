/*
 * Keeps the window classes, the windows and the front-to-back order of top-level windows in fixed
 * arrays. A window is known by a handle that joins its slot with a generation, and Lookup turns a
 * handle into a window only while both still match, so a stale handle finds nothing. The order
 * list holds handles and is kept apart from the slots: allocating or freeing a window does not
 * touch it, so callers must add and remove top-level windows themselves.
 */
#include "platform/user/window_table.h"

#include <strings.h>

#include <cstring>

#include "platform/gdi/device_context.h"

namespace platform {
namespace {

// A handle is 16 bits: the low 8 hold the slot and the high 8 the generation, so slot 3 in
// generation 2 is 0x0203.
constexpr int kSlotBits = 8;
constexpr uint16_t kSlotMask = (1u << kSlotBits) - 1;
constexpr int kGenerationLimit = 1 << (16 - kSlotBits);
static_assert(kMaxWindows < kSlotMask, "slots must fit their bits");

WindowClass classes[kMaxClasses];
Window windows[kMaxWindows + 1];  // slot 0 is never used: handle 0 means none
int windowsInUse = 0;

HWND zOrder[kMaxWindows];
int zCount = 0;

HWND MakeHandle(int slot, uint8_t generation) { return HWND{static_cast<uint16_t>((generation << kSlotBits) | slot)}; }

bool IsTopmost(HWND handle) {
    const Window* window = Lookup(handle);
    return window != nullptr && (window->extendedStyle & WS_EX_TOPMOST) != 0;
}

int IndexInZOrder(HWND window) {
    for (int i = 0; i < zCount; ++i)
        if (zOrder[i] == window) return i;
    return -1;
}

// The front of the window's layer: topmost windows stand before all others.
int FrontOfLayer(HWND window) {
    // Counting the topmost windows from the front works only because they stand together there.
    // With two of them, an ordinary window goes in at index 2.
    if (IsTopmost(window)) return 0;
    int index = 0;
    while (index < zCount && IsTopmost(zOrder[index])) ++index;
    return index;
}

}  // namespace

WindowClass* FindClass(const char* name) {
    if (name == nullptr) return nullptr;
    for (WindowClass& windowClass : classes)
        if (windowClass.used && strcasecmp(windowClass.name, name) == 0) return &windowClass;
    return nullptr;
}

WindowClass* ClassOf(const Window& window) {
    if (window.classIndex < 0 || window.classIndex >= kMaxClasses) return nullptr;
    WindowClass& windowClass = classes[window.classIndex];
    return windowClass.used ? &windowClass : nullptr;
}

// The slot is found but not marked: until the caller sets its used flag, the next call gives the
// same one. When all are taken, the index is left as it was.
WindowClass* AllocateClass(int* index) {
    for (int i = 0; i < kMaxClasses; ++i) {
        if (!classes[i].used) {
            *index = i;
            return &classes[i];
        }
    }
    return nullptr;
}

int ClassIndexOf(const WindowClass* windowClass) { return static_cast<int>(windowClass - classes); }

Window* Lookup(HWND handle) {
    uint16_t value = HandleValue(handle);
    int slot = value & kSlotMask;
    if (slot == 0 || slot > kMaxWindows) return nullptr;
    Window& window = windows[slot];
    // The whole handle is compared, so one from an earlier use of the slot fails by its
    // generation.
    if (!window.used || window.handle != handle) return nullptr;
    return &window;
}

int SlotOf(HWND handle) { return Lookup(handle) != nullptr ? (HandleValue(handle) & kSlotMask) : 0; }

Window* AllocateWindow() {
    for (int slot = 1; slot <= kMaxWindows; ++slot) {
        Window& window = windows[slot];
        if (window.used) continue;
        // Runs from 1 to 255 and back to 1, skipping 0: 0 gives 1, 254 gives 255 and 255 gives 1.
        // It is read before the reset below, which would wipe it.
        uint8_t generation = static_cast<uint8_t>(window.generation % (kGenerationLimit - 1) + 1);
        window = Window{};
        window.used = true;
        window.generation = generation;
        window.handle = MakeHandle(slot, generation);
        ++windowsInUse;
        return &window;
    }
    return nullptr;
}

void FreeWindow(Window& window) {
    uint8_t generation = window.generation;
    // Must come before the reset, which drops the surface that these DCs draw on.
    DetachDcsFromSurface(window.surface.get());
    window = Window{};
    // The generation outlives the window, so the slot's next window gets a different handle.
    window.generation = generation;
    --windowsInUse;
}

int WindowsInUse() { return windowsInUse; }

UINT FreeUserPercent() { return static_cast<UINT>((kMaxWindows - windowsInUse) * 100 / kMaxWindows); }

int TopLevelCount() { return zCount; }

HWND TopLevelAt(int index) { return (index >= 0 && index < zCount) ? zOrder[index] : HWND{}; }

int ZIndexOf(HWND window) { return IndexInZOrder(window); }

// Duplicates are not checked for, so a window must not be in the list already.
void AddTopLevel(HWND window) {
    if (zCount >= kMaxWindows) return;
    int at = FrontOfLayer(window);
    std::memmove(&zOrder[at + 1], &zOrder[at], sizeof(HWND) * static_cast<size_t>(zCount - at));
    zOrder[at] = window;
    ++zCount;
}

void RemoveTopLevel(HWND window) {
    int index = IndexInZOrder(window);
    if (index < 0) return;
    std::memmove(&zOrder[index], &zOrder[index + 1], sizeof(HWND) * static_cast<size_t>(zCount - index - 1));
    --zCount;
}

// Taking the window out and adding it again brings it to the front of its own layer, so an
// ordinary window still stays behind the topmost ones.
void RaiseTopLevel(HWND window) {
    if (IndexInZOrder(window) < 0) return;
    RemoveTopLevel(window);
    AddTopLevel(window);
}

bool IsTopLevel(const Window& window) { return (window.style & WS_CHILD) == 0; }

// A child whose parent chain is broken has no top-level window and gives the null handle.
HWND TopLevelOf(HWND handle) {
    Window* window = Lookup(handle);
    while (window != nullptr && !IsTopLevel(*window)) window = Lookup(window->parent);
    return window != nullptr ? window->handle : HWND{};
}

}  // namespace platform
