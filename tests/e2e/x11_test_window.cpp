// The window the end-to-end tests drive on a real X server: one caption-only
// popup, always on top unless --normal, painted in fixed colours with its
// title, moved by dragging its caption. It reports on standard output what
// it gets, one line each: "moved X Y" at each WM_MOVE (the window's new
// top-left corner), "key N" for each key press (the virtual-key code),
// "char N" for each character, "clipboard TEXT" for F5. Delete ends it with
// exit code 0; F3 opens a message box owned by it, F6 one with a short
// text and caption ("KEZ Time"); F4 puts a text with a non-ASCII letter on
// the clipboard and F5 reads the clipboard. F7 paints a mark in the
// caption alone, green, then red, in turn, and says "marked N". F8 sets
// the title to one with Latin-1 letters, then to one beyond Latin-1, then
// back, and says "titled N".
//
//   x11_test_window [--display-driver NAME] [--display NAME] [--position X,Y] [--normal]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/display_driver.h"
#include "platform/system.h"
#include "platform/windows.h"

namespace {

constexpr char kTitle[] = "KEZ-Time Test";
constexpr COLORREF kBackground = RGB(0, 0, 170);
constexpr COLORREF kText = RGB(255, 255, 85);
constexpr int kWidth = 240;
constexpr int kMarkLeft = 200;  // right of the title's text
constexpr int kMarkRight = 230;
constexpr char kClipboardText[] = "Zeit \xC3\xBC 09:05";  // "Zeit ü 09:05"

struct Options {
    const char* driver = nullptr;
    const char* display = nullptr;
    int x = 100;
    int y = 100;
    bool topmost = true;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        bool hasNext = i + 1 < argc;
        if (std::strcmp(argument, "--display-driver") == 0 && hasNext) options->driver = argv[++i];
        else if ((std::strcmp(argument, "--display") == 0 || std::strcmp(argument, "-display") == 0) && hasNext)
            options->display = argv[++i];
        else if (std::strcmp(argument, "--position") == 0 && hasNext) {
            if (std::sscanf(argv[++i], "%d,%d", &options->x, &options->y) != 2) return false;
        } else if (std::strcmp(argument, "--normal") == 0) options->topmost = false;
        else return false;
    }
    return true;
}

void PaintCaption(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    RECT whole{0, 0, static_cast<int16_t>(rect.right - rect.left), static_cast<int16_t>(rect.bottom - rect.top)};
    HDC dc = GetWindowDC(window);
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(dc, &whole, brush);
    DeleteObject(brush);
    SetBkColor(dc, kBackground);
    SetTextColor(dc, kText);
    TextOut(dc, 4, 1, kTitle, static_cast<int>(std::strlen(kTitle)));
    ReleaseDC(window, dc);
}

void Report(const char* format, int first, int second = 0) {
    std::printf(format, first, second);
    std::fflush(stdout);
}

// A part of the caption painted on its own: only it is presented.
void PaintMark(HWND window) {
    static int marks = 0;
    ++marks;
    RECT mark{kMarkLeft, 3, kMarkRight, 9};
    HDC dc = GetWindowDC(window);
    HBRUSH brush = CreateSolidBrush(marks % 2 == 1 ? RGB(0, 170, 0) : RGB(170, 0, 0));
    FillRect(dc, &mark, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    Report("marked %d\n", marks);
}

void ReportClipboard() {
    char text[64];
    platform::Display().GetClipboardText(text, sizeof text);
    std::printf("clipboard %s\n", text);
    std::fflush(stdout);
}

// The titles F8 sets in turn: Latin-1 letters ("Grüße"), a letter beyond
// Latin-1 (Cyrillic Zhe), the first again.
void NextTitle(HWND window) {
    static const char* const titles[] = {
        "KEZ-Time Gr\xC3\xBC\xC3\x9F"
        "e",
        "KEZ-Time \xD0\x96", kTitle};
    static int next = 0;
    SetWindowText(window, titles[next]);
    Report("titled %d\n", next);
    next = (next + 1) % 3;
}

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCPAINT: PaintCaption(window); return 0;
        case WM_ACTIVATE:  // as the clock does: it takes the keys whenever it is activated
            SetFocus(window);
            PaintCaption(window);
            return 0;
        case WM_NCACTIVATE: PaintCaption(window); return TRUE;
        case WM_MOVE: {
            RECT rect;
            GetWindowRect(window, &rect);
            Report("moved %d %d\n", rect.left, rect.top);
            return 0;
        }
        case WM_KEYDOWN:
            Report("key %d\n", static_cast<int>(wParam));
            if (wParam == VK_DELETE) DestroyWindow(window);
            if (wParam == VK_F3) MessageBox(window, "Hello from the test window", "KEZ-Time Box", MB_OK);
            if (wParam == VK_F4) platform::Display().SetClipboardText(kClipboardText);
            if (wParam == VK_F4 + 1) ReportClipboard();
            if (wParam == VK_F4 + 2) MessageBox(window, "Alarm !!!", "KEZ Time", MB_ICONINFORMATION);
            if (wParam == VK_F4 + 3) PaintMark(window);
            if (wParam == VK_F4 + 4) NextTitle(window);
            return 0;
        case WM_CHAR: Report("char %d\n", static_cast<int>(wParam)); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: x11_test_window [--display-driver NAME] [--display NAME] [--position X,Y] [--normal]\n");
        return 2;
    }
    if (options.display != nullptr) setenv("DISPLAY", options.display, 1);
    const char* driver = options.driver != nullptr ? options.driver : platform::DefaultDisplayDriver();
    if (!platform::SelectDisplayDriver(driver)) {
        std::fprintf(stderr, "x11_test_window: no such display driver: %s\n", driver);
        return 2;
    }
    WNDCLASS windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.procedure = TestWindowProc;
    windowClass.cursor = LoadCursor(HINSTANCE{}, IDC_CROSS);
    windowClass.className = "KezTimeTest";
    if (!RegisterClass(&windowClass)) return 1;
    HWND window = CreateWindowEx(options.topmost ? WS_EX_TOPMOST : 0, "KezTimeTest", kTitle, WS_POPUP | WS_CAPTION,
                                 options.x, options.y, kWidth, 20, HWND{}, 0, HINSTANCE{}, 0);
    if (window == HWND{}) return 1;
    // As the clock does: as high as its text and two pixels more.
    HDC dc = GetDC(window);
    int height = HIWORD(GetTextExtent(dc, kTitle, static_cast<int>(std::strlen(kTitle)))) + 2;
    ReleaseDC(window, dc);
    MoveWindow(window, options.x, options.y, kWidth, height, TRUE);
    ShowWindow(window, SW_RESTORE);
    UpdateWindow(window);
    MSG message;
    while (GetMessage(&message, HWND{}, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}
