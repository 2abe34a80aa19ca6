// The scene the dialog tests open their dialogs in: the headless display at
// a fixed virtual time, the test's templates, and a shown owner window of
// the test's own class with a one-second timer (the clock's place).
#pragma once

#include "platform/display/headless.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace dialog_host {

inline HWND Open(const char* className, WNDPROC ownerProc, const platform::ResourceTable* resources) {
    platform::headless::Install();
    platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
    platform::headless::SetTimeLimit(platform::NowMilliseconds() + 3600 * 1000);
    platform::SetResourceTable(resources);
    WNDCLASS ownerClass{};
    ownerClass.procedure = ownerProc;
    ownerClass.className = className;
    RegisterClass(&ownerClass);
    HWND owner = CreateWindowEx(0, className, "owner", WS_POPUP | WS_CAPTION, 0, 0, 200, 18, HWND{}, 0, HINSTANCE{}, 0);
    ShowWindow(owner, SW_SHOW);
    SetTimer(owner, 1, 1000, nullptr);
    return owner;
}

inline void Close(HWND owner, const char* className) {
    if (IsWindow(owner)) DestroyWindow(owner);
    UnregisterClass(className, HINSTANCE{});
    platform::headless::SetIdleStep(nullptr);
    platform::SetResourceTable(nullptr);
}

// The middle of a window, in screen coordinates.
inline POINT CenterOf(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return POINT{static_cast<int16_t>((rect.left + rect.right) / 2),
                 static_cast<int16_t>((rect.top + rect.bottom) / 2)};
}

}  // namespace dialog_host
