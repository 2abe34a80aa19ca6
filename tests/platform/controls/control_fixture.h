// A host window for testing one control at a time on the headless display:
// it records what its controls tell it (WM_COMMAND, WM_HSCROLL, WM_VSCROLL),
// answers WM_CTLCOLOR with a brush a test may choose, and the scripted user
// works the controls inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dialogs.h"
#include "platform/display/headless.h"
#include "platform/user/controls/controls.h"

namespace testing_support {

// A pixel of the host's client area (which starts at screen 100, 100) as
// 0xRRGGBB, as the headless display shows it.
inline uint32_t PixelAt(int clientX, int clientY) {
    return platform::headless::ScreenPixel(100 + clientX, 100 + clientY) & 0xFFFFFF;
}

// Dark: every channel below the limit. Antialiased text counts as dark below
// kTextDark; a button's black frame and caption are held to kFrameDark.
constexpr int kTextDark = 96;
constexpr int kFrameDark = 64;

inline bool IsDarkBelow(uint32_t pixel, int limit) {
    auto below = [limit](uint32_t channel) { return static_cast<int>(channel & 0xFF) < limit; };
    return below(pixel >> 16) && below(pixel >> 8) && below(pixel);
}
inline bool IsDark(uint32_t pixel) { return IsDarkBelow(pixel, kTextDark); }

// How many pixels of the client rectangle (right and bottom excluded) have
// exactly this colour.
inline int CountColor(int left, int top, int right, int bottom, uint32_t color) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += PixelAt(x, y) == color;
    return count;
}

struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    WORD id() const { return static_cast<WORD>(wParam); }
    WORD code() const { return HIWORD(static_cast<DWORD>(lParam)); }
};

class ControlFixture : public ::testing::Test {
protected:
    static inline std::vector<Notice> notices;
    static inline HBRUSH colorBrush{};
    static inline COLORREF colorText = 0;
    static inline bool answerColors = false;

    static LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_COMMAND:
            case WM_HSCROLL:
            case WM_VSCROLL: notices.push_back(Notice{message, wParam, lParam}); return 0;
            case WM_CTLCOLOR:
                if (!answerColors) break;
                SetTextColor(HDC{wParam}, colorText);
                SetBkColor(HDC{wParam}, RGB(255, 255, 0));
                return HandleValue(colorBrush);
            default: break;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }

    void SetUp() override {
        platform::headless::Install();
        platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
        platform::headless::SetTimeLimit(platform::NowMilliseconds() + 3600 * 1000);
        platform::RegisterControlClasses();
        notices.clear();
        answerColors = false;
        WNDCLASS hostClass{};
        hostClass.procedure = HostProc;
        hostClass.className = "ControlHost";
        hostClass.background = GetStockBrush(WHITE_BRUSH);
        RegisterClass(&hostClass);
        // A bare popup: its client area starts at screen 100, 100.
        this->host = CreateWindowEx(0, "ControlHost", "host", WS_POPUP, 100, 100, 400, 300, HWND{}, 0, HINSTANCE{}, 0);
        ShowWindow(this->host, SW_SHOW);
    }

    void TearDown() override {
        DestroyWindow(host);
        UnregisterClass("ControlHost", HINSTANCE{});
        platform::headless::SetIdleStep(nullptr);
    }

    // A control at client position x, y of the host (screen 100 + x, 100 + y).
    HWND Make(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
              UINT id = 100) {
        HWND control = CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, host, id,
                                    HINSTANCE{}, 0);
        EXPECT_NE(control, HWND{});
        return control;
    }

    // Runs the message loop until the scripted user is done.
    static void Run() {
        platform::headless::SetIdleStep([] {
            if (platform::headless::ScriptDone()) PostQuitMessage(0);
        });
        MSG message;
        while (GetMessage(&message, HWND{}, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }

    static int Count(UINT message, WORD code) {
        int count = 0;
        for (const Notice& notice : notices) count += notice.message == message && notice.code() == code;
        return count;
    }

    HWND host{};
};

}  // namespace testing_support
