// The window layer's tables: classes and windows in fixed arrays, looked up
// by 16-bit handle. A handle carries its slot and a generation, so a handle
// of a destroyed window is recognised and refused even after its slot has
// been reused. Pointers into the table are never held across a call into a
// window procedure: the procedure may destroy anything.
#pragma once

#include <memory>

#include "platform/gdi/surface.h"
#include "platform/windows.h"

namespace platform {

struct WindowClass {
    bool used = false;
    WNDCLASS info{};
    char name[64] = {};
};

struct Window {
    bool used = false;
    uint8_t generation = 0;
    HWND handle{};
    int classIndex = -1;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD extendedStyle = 0;
    HWND parent{};  // children only
    HWND owner{};   // top-level windows only
    HWND firstChild{};
    HWND lastChild{};
    HWND nextSibling{};
    HWND previousSibling{};
    UINT id = 0;
    HINSTANCE instance{};
    RECT rect{};  // screen coordinates for top-level windows, parent client for children
    char title[kMaxWindowText] = {};
    BYTE extraBytes[kMaxExtraBytes] = {};
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool active = false;  // top-level: has been told it is the active window
    HFONT font{};         // what WM_SETFONT gave a control or dialog
    // Painting: the client area still to be painted (window coordinates of
    // the client area) and whether the frame needs WM_NCPAINT.
    RECT invalid{};
    bool eraseNeeded = false;
    bool frameNeeded = false;
    std::unique_ptr<Surface> surface;  // top-level windows only
};

WindowClass* FindClass(const char* name);
WindowClass* AllocateClass(int* index);
int ClassIndexOf(const WindowClass* windowClass);
WindowClass* ClassOf(const Window& window);

// The live window of a handle, or null.
Window* Lookup(HWND handle);
// The table slot of a live window (1 to kMaxWindows), 0 for any other
// handle: controls keep their own state in arrays of that size.
int SlotOf(HWND handle);
// A free slot made ready for a new window, or null when the table is full.
Window* AllocateWindow();
void FreeWindow(Window& window);
int WindowsInUse();
UINT FreeUserPercent();

// Every live top-level window, front to back (topmost layer first).
int TopLevelCount();
HWND TopLevelAt(int index);
int ZIndexOf(HWND window);      // its index for TopLevelAt; -1 for no top-level window
void AddTopLevel(HWND window);  // at the front of its layer
void RemoveTopLevel(HWND window);
void RaiseTopLevel(HWND window);  // to the front of its layer
bool IsTopLevel(const Window& window);
HWND TopLevelOf(HWND window);

// Geometry, all derived from the style and the window rectangle.
int FrameThickness(const Window& window);
int CaptionHeight(const Window& window);        // 0 without a caption
RECT ClientRectInWindow(const Window& window);  // window coordinates
POINT ScreenOrigin(const Window& window);       // of the window's top-left corner
POINT SurfaceOrigin(const Window& window);      // the same within its top-level surface

}  // namespace platform
