// Our top-level windows as native windows, and their window procedure.
// The clock is a plain popup, all of it client area, since it draws its
// own caption; a dialog or message box gets Windows' frame, caption and
// close button around its client area, and is owned by the window that
// opened it, so that it stays above it. The window layer keeps dialogs
// modal itself (a press on the disabled owner brings the dialog forward),
// so the owner stays enabled here. Pixels come from the window's surface,
// also when Windows asks for a part again (WM_PAINT).
#include <cstring>

#include "platform/display/win32/win32_native_state.h"

namespace platform::win32::native {
namespace {

constexpr wchar_t kClassName[] = L"DevezarWindow";

State state;

DWORD StyleOf(bool decorated) { return decorated ? WS_POPUP | WS_CAPTION | WS_SYSMENU : WS_POPUP; }

DWORD ExtendedStyleOf(bool decorated, bool topmost, bool accessory = false) {
    return (decorated ? WS_EX_DLGMODALFRAME : 0) | (topmost ? WS_EX_TOPMOST : 0) | (accessory ? WS_EX_TOOLWINDOW : 0);
}

// The native window's rectangle for a client area at `client`.
::RECT OuterRect(const Box& client, bool decorated, bool topmost) {
    ::RECT rect{client.left, client.top, client.right, client.bottom};
    if (decorated) AdjustWindowRectEx(&rect, StyleOf(true), FALSE, ExtendedStyleOf(true, topmost));
    return rect;
}

bool SameBox(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void SetTitle(Window& window, const char* title) {
    std::strncpy(window.title, title, sizeof window.title - 1);
    wchar_t wide[kTitleBytes];
    if (MultiByteToWideChar(CP_UTF8, 0, window.title, -1, wide, kTitleBytes) == 0) wide[0] = L'\0';
    SetWindowTextW(window.handle, wide);
}

void SetIcon(Window& window, const WindowDescription& description) {
    if (description.iconPixels == nullptr || window.icon != nullptr) return;
    window.icon = MakeIcon(description.iconPixels, description.iconWidth, description.iconHeight);
    if (window.icon == nullptr) return;
    SendMessageW(window.handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window.icon));
    SendMessageW(window.handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window.icon));
}

void Place(Window& window, const Box& client) {
    window.client = client;
    ::RECT outer = OuterRect(client, window.decorated, window.topmost);
    ++state.applying;
    SetWindowPos(window.handle, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    --state.applying;
}

void SetTopmost(Window& window, bool topmost) {
    window.topmost = topmost;
    ++state.applying;
    SetWindowPos(window.handle, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    --state.applying;
}

void SetVisible(Window& window, bool visible) {
    window.visible = visible;
    ++state.applying;
    ShowWindow(window.handle, visible ? SW_SHOW : SW_HIDE);
    --state.applying;
}

LPCWSTR CursorName(unsigned cursor) {
    switch (cursor) {
        case 2: return IDC_IBEAM;
        case 3: return IDC_WAIT;
        case 4: return IDC_CROSS;
        default: return IDC_ARROW;
    }
}

// Windows wants a part of the client area again: our half has the pixels.
void Repaint(Window& window) {
    ::RECT area{};
    bool any = GetUpdateRect(window.handle, &area, FALSE);
    // Validated whatever it holds: an update region left behind would bring
    // WM_PAINT back at once, for ever.
    ValidateRect(window.handle, nullptr);
    if (any && state.repaint != nullptr) state.repaint(window.id, Box{area.left, area.top, area.right, area.bottom});
}

LRESULT Handle(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Repaint(window); return 0;
        case WM_ERASEBKGND: return 1;  // every pixel comes from the surface
        case WM_SETCURSOR:
            if (LOWORD(lParam) != HTCLIENT) break;
            SetCursor(LoadCursorW(nullptr, CursorName(window.cursor)));
            return TRUE;
        case WM_CLOSE: {
            Event event;
            event.kind = Event::Kind::Close;
            event.id = window.id;
            Queue(event);
            return 0;
        }
        case WM_SYSCOMMAND:
            // No menu of Windows' opens on Alt or F10: the window layer has the keys.
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_TIMER:
            if (wParam != kWakeTimer) break;
            Wake(window);
            return 0;
        case WM_ENTERSIZEMOVE: state.sizing = true; return 0;
        case WM_EXITSIZEMOVE:
            state.sizing = false;
            ReportPosition(window);
            return 0;
        case WM_WINDOWPOSCHANGED:
            if (state.applying == 0 && !state.sizing) ReportPosition(window);
            return 0;
        case WM_NCDESTROY: {
            ::HWND handle = window.handle;
            window.handle = nullptr;
            return DefWindowProcW(handle, message, wParam, lParam);
        }
        default:
            if (HandleInput(window, message, wParam, lParam)) return 0;
            break;
    }
    return DefWindowProcW(window.handle, message, wParam, lParam);
}

}  // namespace

State& Native() { return state; }

Window* WindowOf(int id) {
    for (Window& window : state.windows)
        if (window.used && window.id == id) return &window;
    return nullptr;
}

Window* WindowOf(::HWND handle) {
    if (handle == nullptr) return nullptr;
    for (Window& window : state.windows)
        if (window.used && window.handle == handle) return &window;
    return nullptr;
}

void Queue(const Event& event) {
    if (state.queuedCount == kQueuedEvents) return;
    state.queued[(state.queuedHead + state.queuedCount) % kQueuedEvents] = event;
    ++state.queuedCount;
}

// A position Windows gave the window on its own, or the end of its move
// loop: the window layer hears where the client area is now.
void ReportPosition(Window& window) {
    POINT origin = ClientOrigin(window);
    if (origin.x == window.client.left && origin.y == window.client.top) return;
    int width = window.client.right - window.client.left;
    int height = window.client.bottom - window.client.top;
    window.client = Box{origin.x, origin.y, origin.x + width, origin.y + height};
    Event event;
    event.kind = Event::Kind::Moved;
    event.id = window.id;
    event.x = origin.x;
    event.y = origin.y;
    Queue(event);
}

POINT ClientOrigin(const Window& window) {
    POINT origin{0, 0};
    ClientToScreen(window.handle, &origin);
    return origin;
}

LRESULT CALLBACK WindowProcedure(::HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = WindowOf(handle);
    // Messages of creation, before the handle is known.
    if (window == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
    return Handle(*window, message, wParam, lParam);
}

bool Open(RepaintRequest repaint) {
    if (state.instance != nullptr) return true;
    // Our window layer scales itself by the screen's resolution: Windows
    // must not stretch its pixels again.
    SetProcessDPIAware();
    state.repaint = repaint;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) return false;
    state.instance = instance;
    state.helper = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    return true;
}

bool CreateWindowFor(const WindowDescription& description) {
    Window* window = nullptr;
    for (Window& candidate : state.windows)
        if (!candidate.used) {
            window = &candidate;
            break;
        }
    if (window == nullptr) return false;
    *window = Window{};
    window->id = description.id;
    window->client = description.client;
    window->decorated = description.decorated;
    window->topmost = description.topmost;
    window->cursor = description.cursor;
    Window* owner = WindowOf(description.ownerId);
    ::RECT outer = OuterRect(description.client, description.decorated, description.topmost);
    ++state.applying;
    ::HWND handle = CreateWindowExW(ExtendedStyleOf(description.decorated, description.topmost, description.accessory),
                                    kClassName, L"", StyleOf(description.decorated), outer.left, outer.top,
                                    outer.right - outer.left, outer.bottom - outer.top,
                                    owner != nullptr ? owner->handle : nullptr, nullptr, state.instance, nullptr);
    --state.applying;
    if (handle == nullptr) return false;
    window->used = true;
    window->handle = handle;
    SetTitle(*window, description.title);
    SetIcon(*window, description);
    if (description.visible) SetVisible(*window, true);
    return true;
}

void DestroyWindowFor(int id) {
    Window* window = WindowOf(id);
    if (window == nullptr) return;
    if (state.pendingMove == id) state.pendingMove = 0;
    if (window->handle != nullptr) {
        ++state.applying;
        DestroyWindow(window->handle);
        --state.applying;
    }
    if (window->icon != nullptr) DestroyIcon(window->icon);
    *window = Window{};
}

void ChangeWindow(const WindowDescription& description) {
    Window* window = WindowOf(description.id);
    if (window == nullptr || window->handle == nullptr) return;
    window->cursor = description.cursor;
    if (!SameBox(window->client, description.client)) Place(*window, description.client);
    if (std::strncmp(window->title, description.title, sizeof window->title - 1) != 0)
        SetTitle(*window, description.title);
    if (window->topmost != description.topmost) SetTopmost(*window, description.topmost);
    if (window->visible != description.visible) SetVisible(*window, description.visible);
}

// Raised by the user (a press, or one on a window a modal dialog keeps
// disabled): the keyboard goes with it.
void RaiseWindow(int id) {
    Window* window = WindowOf(id);
    if (window == nullptr || window->handle == nullptr || !window->visible) return;
    ++state.applying;
    SetWindowPos(window->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window->handle);
    --state.applying;
}

// A top-down DIB over the surface's own rows: its 0xAARRGGBB words are the
// blue, green, red, unused bytes of a 32-bit DIB, so nothing is converted.
void ShowPixels(int id, const uint32_t* pixels, int stride, int width, int height, int x, int y) {
    Window* window = WindowOf(id);
    if (window == nullptr || window->handle == nullptr || width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = stride;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(window->handle);
    if (dc == nullptr) return;
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(window->handle, dc);
}

}  // namespace platform::win32::native
